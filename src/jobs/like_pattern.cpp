#include "jobs/like_pattern.h"

using namespace Qt::StringLiterals;

namespace tolvane {

QString containsLikePattern(const QString& text) {
    QString escaped = text;
    // Backslashes first, so the escapes added next are not doubled.
    escaped.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
    return u'%' + escaped + u'%';
}

} // namespace tolvane
