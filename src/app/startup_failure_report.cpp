#include "app/startup_failure_report.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QMessageBox>
#else
#include <cstdio>
#endif

using namespace Qt::StringLiterals;

namespace tolvane {

int reportStartupFailure(QApplication& application, const QString& sentence) {
#ifdef Q_OS_WIN
    QMessageBox box(QMessageBox::Critical, u"Tolvane Services"_s, sentence, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    QObject::connect(&box, &QMessageBox::finished, &application, &QApplication::quit);
    box.open();
    application.exec();
#else
    Q_UNUSED(application);
    std::fprintf(stderr, "%s\n", sentence.toLocal8Bit().constData());
#endif
    return 1;
}

} // namespace tolvane
