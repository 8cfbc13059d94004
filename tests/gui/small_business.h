#pragma once

#include "gui_fixture.h"

#include <QDate>
#include <QString>

#include <cstdint>

namespace tolvane::test {

// The day the reports are read, the fixture's today.
inline const QDate reportDay(2025, 3, 5);

// Ada's job 10001 with a $100.00 invoice issued 45 days before the report
// day and nothing paid; Grace's job 10002 earning $20.00 at a cost of $50.00.
// The fixture's clock is left at noon of the report day.
struct SmallBusiness {
    explicit SmallBusiness(GuiFixture& fixture);

    // Ada pays $40.00 ten days before the report day, which is then today.
    void payTenDaysBeforeTheReportDay(GuiFixture& fixture) const;

    QString adaJobId;
    QString invoiceNumber;
};

} // namespace tolvane::test
