#pragma once

#include "gui/export/save_file_chooser.h"

#include <QPromise>

#include <memory>
#include <vector>

namespace tolvane::test {

// A save dialog the test answers: at once with the path it was given (none
// answers as a canceled dialog), or, while held, when the test says so.
// Records what each dialog asked.
class FakeSaveFileChooser final : public SaveFileChooser {
public:
    QFuture<std::optional<QString>> chooseSavePath(QWidget* dialogParent,
                                                   const SaveFileRequest& request) override;

    void setAnswer(std::optional<QString> path) { m_answer = std::move(path); }
    // Leaves the next dialog open until answerOpenDialog().
    void holdNextDialog() { m_hold = true; }
    void answerOpenDialog();
    const std::vector<SaveFileRequest>& requests() const { return m_requests; }

private:
    std::optional<QString> m_answer;
    bool m_hold = false;
    std::shared_ptr<QPromise<std::optional<QString>>> m_open;
    std::vector<SaveFileRequest> m_requests;
};

} // namespace tolvane::test
