#pragma once

#include "gui/files/file_chooser.h"

#include <memory>

class QFileDialog;

namespace tolvane {

// File dialogs through QFileDialog, the platform's native dialog where there
// is one. The first dialog opens in the user's documents folder, later ones
// where the last chosen file is.
class QtFileChooser final : public FileChooser {
public:
    QFuture<std::optional<QString>> chooseFileToSave(QWidget* parent,
                                                     const FileRequest& request) override;
    QFuture<std::optional<QString>> chooseFileToOpen(QWidget* parent,
                                                     const FileRequest& request) override;

private:
    QFuture<std::optional<QString>> ask(QFileDialog* dialog);

    // Shared with the dialogs' answers, which may come after this goes.
    std::shared_ptr<QString> m_lastFolder = std::make_shared<QString>();
};

} // namespace tolvane
