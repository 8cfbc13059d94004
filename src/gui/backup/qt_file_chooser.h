#pragma once

#include "gui/backup/file_chooser.h"

namespace tolvane {

// File dialogs through QFileDialog, the platform's native dialog where there is one.
class QtFileChooser final : public FileChooser {
public:
    QFuture<QString> chooseFileToSave(QWidget* parent, const QString& title,
                                      const QString& suggestedName, const QString& filter) override;
    QFuture<QString> chooseFileToOpen(QWidget* parent, const QString& title,
                                      const QString& filter) override;
};

} // namespace tolvane
