#pragma once

#include <QFuture>
#include <QString>

class QWidget;

namespace tolvane {

// The platform's file dialogs, opened over a parent without a nested event
// loop. Each future gives the chosen path, or an empty text when the user
// canceled. Take it with deliver() on the receiving widget.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // Asks where to write a new file, starting at the suggested name.
    virtual QFuture<QString> chooseFileToSave(QWidget* parent, const QString& title,
                                              const QString& suggestedName,
                                              const QString& filter) = 0;
    // Asks for an existing file to read.
    virtual QFuture<QString> chooseFileToOpen(QWidget* parent, const QString& title,
                                              const QString& filter) = 0;
};

} // namespace tolvane
