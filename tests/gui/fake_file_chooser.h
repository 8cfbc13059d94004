#pragma once

#include "gui/files/file_chooser.h"

#include <QPromise>

#include <memory>
#include <vector>

namespace tolvane::test {

// File dialogs the test answers: at once with the path it was given (none
// answers as a canceled dialog), or, while held, when the test says so.
// Records what each dialog asked.
class FakeFileChooser final : public FileChooser {
public:
    enum class Kind { save, open };
    struct Asked {
        Kind kind;
        FileRequest request;
    };

    QFuture<std::optional<QString>> chooseFileToSave(QWidget* parent,
                                                     const FileRequest& request) override;
    QFuture<std::optional<QString>> chooseFileToOpen(QWidget* parent,
                                                     const FileRequest& request) override;

    void setAnswer(std::optional<QString> path) { m_answer = std::move(path); }
    // Leaves the next dialog open until answerOpenDialog().
    void holdNextDialog() { m_hold = true; }
    void answerOpenDialog();
    const std::vector<Asked>& asked() const { return m_asked; }

private:
    QFuture<std::optional<QString>> open(Kind kind, const FileRequest& request);

    std::optional<QString> m_answer;
    bool m_hold = false;
    std::shared_ptr<QPromise<std::optional<QString>>> m_open;
    std::vector<Asked> m_asked;
};

} // namespace tolvane::test
