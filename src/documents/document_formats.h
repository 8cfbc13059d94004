#pragma once

#include <QDate>
#include <QString>

namespace tolvane {

// 05/03/2024: two-digit month and day, then the year.
QString documentDateText(QDate date);

// 2024-05-03, as document file names carry it.
QString documentFileDateText(QDate date);

} // namespace tolvane
