#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace tolvane {

// What a file dialog asks for.
struct FileRequest {
    QString title;
    // "CSV files (*.csv)".
    QString nameFilter;
    // Saving only: the file name offered, without a folder.
    QString suggestedName = {};
    // Saving only: added to a name typed without one ("csv").
    QString defaultSuffix = {};
};

// The platform's file dialogs, opened over a parent without a nested event
// loop. Each future gives the chosen path, or none when the user canceled or
// the dialog went with its parent unanswered. Take it with deliver() on the
// receiving widget.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // Asks where to write a file; the dialog asks before an existing file is
    // replaced.
    virtual QFuture<std::optional<QString>> chooseFileToSave(QWidget* parent,
                                                             const FileRequest& request) = 0;
    // Asks for an existing file to read.
    virtual QFuture<std::optional<QString>> chooseFileToOpen(QWidget* parent,
                                                             const FileRequest& request) = 0;
};

} // namespace tolvane
