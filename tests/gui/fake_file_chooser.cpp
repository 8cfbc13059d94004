#include "fake_file_chooser.h"

namespace tolvane::test {

QFuture<std::optional<QString>> FakeFileChooser::chooseFileToSave(QWidget*,
                                                                  const FileRequest& request) {
    return open(Kind::save, request);
}

QFuture<std::optional<QString>> FakeFileChooser::chooseFileToOpen(QWidget*,
                                                                  const FileRequest& request) {
    return open(Kind::open, request);
}

QFuture<std::optional<QString>> FakeFileChooser::open(Kind kind, const FileRequest& request) {
    m_asked.push_back({kind, request});
    m_open = std::make_shared<QPromise<std::optional<QString>>>();
    m_open->start();
    QFuture<std::optional<QString>> future = m_open->future();
    if (!m_hold)
        answerOpenDialog();
    m_hold = false;
    return future;
}

void FakeFileChooser::answerOpenDialog() {
    if (!m_open)
        return;
    m_open->addResult(m_answer);
    m_open->finish();
    m_open.reset();
}

} // namespace tolvane::test
