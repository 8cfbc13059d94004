#pragma once

#include "gui/export/save_file_chooser.h"

#include <memory>

namespace tolvane {

// Saving through QFileDialog, the native one where the platform has it. The
// first dialog opens in the user's documents folder, later ones where the
// last file went.
class QtSaveFileChooser final : public SaveFileChooser {
public:
    QFuture<std::optional<QString>> chooseSavePath(QWidget* dialogParent,
                                                   const SaveFileRequest& request) override;

private:
    // Shared with the open dialog's answer, which may come after this goes.
    std::shared_ptr<QString> m_lastFolder = std::make_shared<QString>();
};

} // namespace tolvane
