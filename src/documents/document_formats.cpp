#include "documents/document_formats.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QString documentDateText(QDate date) {
    return u"%1/%2/%3"_s.arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(date.year());
}

QString documentFileDateText(QDate date) {
    return u"%1-%2-%3"_s.arg(date.year(), 4, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

} // namespace tolvane
