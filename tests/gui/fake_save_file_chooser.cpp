#include "fake_save_file_chooser.h"

namespace tolvane::test {

QFuture<std::optional<QString>>
FakeSaveFileChooser::chooseSavePath(QWidget*, const SaveFileRequest& request) {
    m_requests.push_back(request);
    m_open = std::make_shared<QPromise<std::optional<QString>>>();
    m_open->start();
    QFuture<std::optional<QString>> future = m_open->future();
    if (!m_hold)
        answerOpenDialog();
    m_hold = false;
    return future;
}

void FakeSaveFileChooser::answerOpenDialog() {
    if (!m_open)
        return;
    m_open->addResult(m_answer);
    m_open->finish();
    m_open.reset();
}

} // namespace tolvane::test
