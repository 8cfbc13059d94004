#include "fake_file_chooser.h"

#include <QFuture>

using namespace Qt::StringLiterals;

namespace tolvane::test {

QFuture<QString> FakeFileChooser::chooseFileToSave(QWidget*, const QString& title,
                                                   const QString& suggestedName,
                                                   const QString& filter) {
    m_asked << title + u" | "_s + suggestedName + u" | "_s + filter;
    return QtFuture::makeReadyFuture(m_answer);
}

QFuture<QString> FakeFileChooser::chooseFileToOpen(QWidget*, const QString& title,
                                                   const QString& filter) {
    m_asked << title + u" | "_s + u" | "_s + filter;
    return QtFuture::makeReadyFuture(m_answer);
}

} // namespace tolvane::test
