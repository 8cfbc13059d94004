#pragma once

#include "storage/instant.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tolvane {

// YYYY-MM-DD from the date's own fields, no zone conversion; the year is
// zero-padded to four digits.
QString dateText(QDate date);

// Parses YYYY-MM-DD. Throws FormatError.
QDate parseDateText(const QString& text);

// The start of the date in the local time zone.
QDateTime localMidnight(QDate date);
// The same start of the day as an instant.
Instant localMidnightInstant(QDate date);

} // namespace tolvane
