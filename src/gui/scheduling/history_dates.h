#pragma once

#include "storage/instant.h"

#include <QDate>
#include <QString>

namespace tolvane {

// Month/day/year without leading zeros: 5/3/2024.
QString numericDateText(QDate day);

// The instant in local time: the day as above, then the hour of a 12-hour
// clock, two-digit minutes and AM or PM: 5/3/2024 2:07 PM.
QString historyTimestampText(Instant instant);

} // namespace tolvane
