#include "job_edit_support.h"

#include "gui/widgets/outlined_drop_down.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tolvane::test {

namespace {

const Instant january = parseInstant(u"2025-01-10T09:00:00Z"_s);

void answerDialog(QWidget* screen, const QString& dialogName, const QString& buttonName) {
    QDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = screen->findChild<QDialog*>(dialogName)) && dialog->isVisible());
    auto* button = dialog->findChild<QPushButton*>(buttonName);
    QVERIFY2(button, qPrintable(buttonName));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

AdaJob::AdaJob(GuiFixture& fixture, int status) {
    elm = storedAddress(fixture, u"a-elm"_s, u"12 Elm St"_s, u"Springfield"_s, u"IL"_s, u"62701"_s);
    box = storedAddress(fixture, u"a-box"_s, u"PO Box 9"_s, u"Shelbyville"_s, u"IL"_s, u"62565"_s);
    cabin = Address{u"a-cabin"_s, u"3 Lake Rd"_s, u"Dock side"_s, u"Unit 4"_s, u"Lakeside"_s,
                    u"WI"_s,      u"53001"_s,     january,        january};
    fixture.jobs.saveAddress(cabin);
    customer = storedCustomer(fixture, u"c-ada"_s, u"Ada"_s, u"Lovelace"_s, u"a-box"_s);
    linkAddress(fixture, customer, elm, u"Home"_s, true);
    linkAddress(fixture, customer, cabin, u"Cabin"_s, false);
    job = storedJob(fixture, customer, u"1000017"_s, elm, january, box);
    job.current_status = status;
    job.service_address_3 = u"Rear door"_s;
    job.billing_address_3 = u"Attn: Ada"_s;
    fixture.jobs.saveJob(job);
}

JobEditHarness::JobEditHarness(GuiFixture& fixture, JobSearchResult loaded)
    : screen(new JobEditScreen(fixture.services(), stack, std::move(loaded))) {
    QObject::connect(screen, &JobEditScreen::finished,
                     [this](bool saved) { reported.push_back(saved); });
    stack.push(screen);
}

bool JobEditHarness::loading() const {
    return screen->findChild<QStackedWidget*>(u"jobEditBody"_s)->currentIndex() == 0;
}

QString JobEditHarness::message() const {
    auto* label = screen->findChild<QLabel*>(u"messageLabel"_s);
    return label->isVisibleTo(screen) ? label->text() : QString();
}

bool JobEditHarness::shows(const QString& name) const {
    auto* widget = screen->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(screen);
}

OutlinedDropDown* JobEditHarness::dropDown(const QString& name) const {
    return screen->findChild<OutlinedDropDown*>(name);
}

QString JobEditHarness::statusShown() const {
    return dropDown(u"statusDropDown"_s)->comboBox()->currentText();
}

void answerDateDialog(QWidget* screen, bool confirm) {
    answerDialog(screen, u"datePickerDialog"_s,
                 confirm ? u"datePickerOkButton"_s : u"datePickerCancelButton"_s);
}

void answerPeriodDialog(QWidget* screen, bool confirm) {
    answerDialog(screen, u"appointmentPeriodDialog"_s,
                 confirm ? u"morningSelectButton"_s : u"cancelButton"_s);
}

void waitLoaded(JobEditHarness& harness) {
    QTRY_VERIFY(!harness.loading());
}

} // namespace tolvane::test
