#include "fake_print_service.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPromise>

namespace tolvane::test {

QFuture<bool> FakePrintService::print(QWidget*, const QString& jobName, PagePainter paint) {
    m_jobNames << jobName;
    QPromise<bool> promise;
    promise.start();
    switch (m_answer) {
    case Answer::printed: {
        m_printedPages.clear();
        QBuffer buffer(&m_printedPages);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        promise.addResult(paint(writer));
        break;
    }
    case Answer::canceled:
        promise.addResult(false);
        break;
    case Answer::failed:
        promise.setException(
            std::make_exception_ptr(StateError(QString::fromUtf16(failureSentence))));
        break;
    }
    promise.finish();
    return promise.future();
}

} // namespace tolvane::test
