/*
 * Lets the user edit one job and its customer: it reads the current row, shows it in the form and
 * writes the changes back. Reads and writes run through the executor and end in callbacks on this
 * screen, so m_saving and m_statusBusy hold off conflicting actions in between. m_loaded and
 * m_loadedStatus stand for the row as last read, m_status for the choice not yet stored; a save
 * passes on the status and update time as read for the store to compare. Choosing the scheduled
 * status leads through date and period to a booking that saves at once.
 */
#include "gui/jobs/job_edit_screen.h"

#include "gui/billing/billing_screen.h"
#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/jobs/customer_address_screen.h"
#include "gui/jobs/job_edit_form.h"
#include "gui/jobs/job_edit_texts.h"
#include "gui/jobs/job_screen_texts.h"
#include "gui/scheduling/appointment_period_dialog.h"
#include "gui/scheduling/date_picker_dialog.h"
#include "gui/scheduling/job_history_screen.h"
#include "gui/widgets/body_pages.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/centered_page.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/progress_ring.h"
#include "gui/widgets/text_style.h"
#include "jobs/customer_job_repository.h"
#include "jobs/job_bundle.h"
#include "jobs/job_messages.h"
#include "jobs/job_status.h"
#include "platform/errors.h"
#include "scheduling/scheduling_repository.h"
#include "storage/calendar_date.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int editFormWidth = 760;

// The result points into options and is valid only until that vector changes. Null means no id was
// given or the id is not in the list; callers treat both as nothing to select.
const CustomerServiceAddress* findOption(const std::vector<CustomerServiceAddress>& options,
                                         const std::optional<QString>& addressId) {
    if (!addressId)
        return nullptr;
    const auto found = std::find_if(options.begin(), options.end(), [&](const auto& saved) {
        return saved.address.address_id == *addressId;
    });
    return found == options.end() ? nullptr : &*found;
}

// What a failed save says: the store's refusal of a job whose status moved on
// or that another desk wrote since it was read, in its own words; any other
// failure in general ones.
QString saveFailureMessage(const std::exception_ptr& failure) {
    // An exception_ptr cannot be inspected directly, so it is rethrown to find its type. A
    // StateError with another sentence leaves its handler and reaches the general message below.
    // The pointer must not be null, since rethrowing a null one is undefined.
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& error) {
        if (error.sentence() == QString::fromUtf16(jobStatusChangedSentence))
            return QString::fromUtf16(jobStatusChangedMessage);
        if (error.sentence() == QString::fromUtf16(jobChangedElsewhereSentence))
            return error.sentence();
    } catch (...) {
    }
    return QString::fromUtf16(changesNotSavedMessage);
}

} // namespace

// What opening (or returning from the saved addresses) reads: the job afresh
// when asked, and the customer's addresses.
struct JobEditScreen::Loaded {
    // Empty when the job was not asked for, and also when it was asked for but not found; load()
    // tells the two apart by readJob.
    std::optional<Job> job;
    std::vector<CustomerServiceAddress> saved;
    std::optional<Address> billing;
};

// The title reads loaded before the move, because the base class is initialized first. The later
// initializers read m_loaded instead, as the parameter has been moved from by then, so m_loaded
// must be declared ahead of those members.
JobEditScreen::JobEditScreen(WorkspaceServices services, PageStack& pages, JobSearchResult loaded,
                             QWidget* parent)
    : StackedPage(u"jobEditScreen"_s,
                  QString::fromUtf16(editJobTitlePrefix) + loaded.job.job_number, parent)
    , m_services(services)
    , m_pages(pages)
    , m_loaded(std::move(loaded))
    , m_loadedStatus(m_loaded.job.current_status)
    , m_status(m_loadedStatus)
    , m_statusBeforeAttempt(m_loadedStatus)
    , m_customerBillingAddressId(m_loaded.customer.billing_address_id) {
    m_content = new QWidget;
    m_content->setObjectName(u"jobEditContent"_s);
    m_historyButton = makeButton(QString::fromUtf16(appointmentAndHistoryText), u"historyButton"_s,
                                 ButtonKind::outlined, m_content);
    m_billingButton = makeButton(QString::fromUtf16(billingButtonText), u"billingButton"_s,
                                 ButtonKind::outlined, m_content);
    m_addressesButton = makeButton(QString::fromUtf16(manageSavedAddressesText),
                                   u"savedAddressesButton"_s, ButtonKind::outlined, m_content);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_historyButton);
    buttons->addWidget(m_billingButton);
    buttons->addWidget(m_addressesButton);
    buttons->addStretch(1);

    m_form = new JobEditForm(m_content);
    m_saveButton = makeButton(QString::fromUtf16(saveChangesText), u"saveButton"_s,
                              ButtonKind::filled, m_content);
    m_message = styledLabel(QString(), TextStyle::error, u"messageLabel"_s, m_content);
    m_message->setWordWrap(true);
    m_message->hide();

    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    content->addLayout(buttons);
    content->addWidget(m_form);
    content->addWidget(m_saveButton, 0, Qt::AlignLeft);
    content->addWidget(m_message);

    auto* loading = new QWidget;
    auto* ring = new ProgressRing(loading);
    ring->setObjectName(u"loadingProgress"_s);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_pagesOfBody = new QStackedWidget;
    m_pagesOfBody->setObjectName(u"jobEditBody"_s);
    // setLoading() switches pages by these same constants, so each index has to match its page.
    m_pagesOfBody->insertWidget(loadingPage, loading);
    m_pagesOfBody->insertWidget(contentPage, centeredPage(m_content, editFormWidth, Qt::AlignTop));
    setBody(m_pagesOfBody);

    // Until the fresh row arrives the inputs show the job as it was handed over.
    m_form->setInput(jobEditInput(m_loaded));
    m_form->showStatus(m_status);
    m_serviceLine3 = m_loaded.job.service_address_3;
    m_billingLine3 = m_loaded.job.billing_address_3;

    connect(m_historyButton, &QPushButton::clicked, this, &JobEditScreen::openHistory);
    connect(m_billingButton, &QPushButton::clicked, this, &JobEditScreen::openBilling);
    connect(m_addressesButton, &QPushButton::clicked, this, &JobEditScreen::openSavedAddresses);
    // A plain save that fails keeps the chosen status for another attempt; only the save after a
    // booking passes true and puts the status back.
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(false); });
    connect(m_form->serviceChoice(), &OutlinedDropDown::chosen, this,
            &JobEditScreen::chooseServiceAddress);
    connect(m_form->billingChoice(), &OutlinedDropDown::chosen, this,
            &JobEditScreen::chooseBillingAddress);
    connect(m_form->status(), &OutlinedDropDown::chosen, this,
            [this](const QVariant& code) { selectStatus(code.toInt()); });
    setFocusProxy(m_form);
    setSaving(false);
    load(true);
}

// Ignored while a write is running, so the screen is still there to report how it ended.
void JobEditScreen::goBack() {
    if (!m_saving)
        finish(false);
}

// readJob is true on opening and false on return from the saved addresses, when only the addresses
// are read again. The work takes the ids by value, so it reads no member of the screen while it
// runs.
void JobEditScreen::load(bool readJob) {
    setLoading(true);
    deliver(
        this,
        m_services.executor.run([&repository = m_services.customerJobs, readJob,
                                 jobId = m_loaded.job.job_id,
                                 customerId = m_loaded.customer.customer_id] {
            Loaded loaded;
            if (readJob)
                loaded.job = repository.findJob(jobId);
            loaded.saved = repository.listServiceAddresses(customerId, true);
            loaded.billing = repository.findBillingAddress(customerId);
            return loaded;
        }),
        [this, readJob](Loaded loaded) {
            if (readJob && !loaded.job) {
                // Cleared before setSaving(false), which then disables save, history, billing and
                // addresses but leaves the way back open.
                m_jobFound = false;
                setLoading(false);
                setSaving(false);
                showMessage(QString::fromUtf16(jobNotFoundMessage));
                return;
            }
            showLoaded(loaded);
        },
        [this] {
            // A failed read still brings the content page back, with the inputs as they were.
            setLoading(false);
            showMessage(QString::fromUtf16(addressesNotLoadedMessage));
        });
}

// Serves both kinds of read. Without a job, the status and the customer, contract and appliance
// text stay as typed, while the address parts are set again from m_loaded.job and the addresses
// just read. The job must be replaced first, because everything after it reads m_loaded.
void JobEditScreen::showLoaded(const Loaded& loaded) {
    if (loaded.job) {
        // The fresh row is the job as loaded from now on.
        m_loaded.job = *loaded.job;
        // The three move together: equal values mean that no status change is waiting to be saved.
        m_loadedStatus = m_status = m_statusBeforeAttempt = m_loaded.job.current_status;
        m_form->setInput(jobEditInput(m_loaded));
        m_form->showStatus(m_status);
    }
    // The customer handed over may be older than the stored choice (the list
    // was read before it changed); a save writes back what was read here.
    m_customerBillingAddressId =
        loaded.billing ? std::optional<QString>(loaded.billing->address_id) : std::nullopt;
    const Job& job = m_loaded.job;
    m_serviceLine3 = job.service_address_3;
    m_billingLine3 = job.billing_address_3;

    if (!job.billing_address_1.isEmpty()) {
        m_form->setBillingFields(jobEditInput(m_loaded).billing);
    } else if (loaded.billing) {
        m_form->setBillingFields(addressInput(*loaded.billing));
        m_billingLine3 = loaded.billing->address_line_3;
    }

    m_serviceOptions = loaded.saved;
    // When the job's service address is not among the saved ones, nothing is selected and the
    // service fields stay hidden until the user chooses an address.
    if (const CustomerServiceAddress* saved =
            findOption(m_serviceOptions, job.service_address_id)) {
        // The label comes from the saved address, the text from the job's copy.
        m_form->setServiceFields(saved->label, jobEditInput(m_loaded).service);
        m_selectedService = job.service_address_id;
    } else {
        m_selectedService.reset();
    }

    m_billingOptions = loaded.saved;
    // Offers the customer's billing address even when it is not a saved service address. Two saved
    // addresses and a separate billing address give three options; if billing is one of the two,
    // the list stays at two. m_serviceOptions is left as read, so the extra entry is not offered
    // as a service location.
    if (loaded.billing && !findOption(m_billingOptions, loaded.billing->address_id)) {
        m_billingOptions.push_back(CustomerServiceAddress{
            .customer_id = m_loaded.customer.customer_id,
            .address = *loaded.billing,
            .label = QString::fromUtf16(billingOptionLabel),
            .is_default = false,
            .active = true,
        });
    }
    // The job's own choice comes first, then the customer's billing address, then none.
    m_selectedBilling =
        job.billing_address_id
            ? job.billing_address_id
            : (loaded.billing ? std::optional<QString>(loaded.billing->address_id) : std::nullopt);
    m_form->setServiceOptions(m_serviceOptions, m_selectedService);
    // An id that is not among the options is kept from the drop-down but stays in
    // m_selectedBilling, so draft() still carries it.
    m_form->setBillingOptions(m_billingOptions, findOption(m_billingOptions, m_selectedBilling)
                                                    ? m_selectedBilling
                                                    : std::nullopt);
    setLoading(false);
}

void JobEditScreen::chooseServiceAddress(const QVariant& addressId) {
    const CustomerServiceAddress* saved = findOption(m_serviceOptions, addressId.toString());
    if (!saved)
        return;
    m_form->setServiceFields(saved->label, addressInput(saved->address));
    m_serviceLine3 = saved->address.address_line_3;
    m_selectedService = saved->address.address_id;
    m_form->showServiceSelected(true);
}

// Changes the billing choice of this job only; m_customerBillingAddressId, which draft() passes
// separately, stays as it is.
void JobEditScreen::chooseBillingAddress(const QVariant& addressId) {
    const CustomerServiceAddress* saved = findOption(m_billingOptions, addressId.toString());
    if (!saved)
        return;
    m_form->setBillingFields(addressInput(saved->address));
    m_billingLine3 = saved->address.address_line_3;
    m_selectedBilling = saved->address.address_id;
}

// The new status counts only once the check for an active appointment has passed; until then
// m_status keeps the old value. m_statusBusy stays set through the read and the dialogs, so every
// way out has to clear it, or saving would stay blocked.
void JobEditScreen::selectStatus(int code) {
    if (code == m_status || m_statusBusy)
        return;
    m_statusBeforeAttempt = m_status;
    setStatusBusy(true);
    deliver(
        this,
        m_services.executor.run([&scheduling = m_services.scheduling, jobId = m_loaded.job.job_id] {
            return scheduling.findActiveAppointment(jobId);
        }),
        [this, code](std::optional<Appointment> active) {
            if (active) {
                endStatusAttempt(QString::fromUtf16(activeAppointmentMessage));
                return;
            }
            // The scheduled status needs a day and a period, so m_status is not set here;
            // bookAppointment() sets it once both are chosen.
            if (code == JobStatus::scheduled().code) {
                pickAppointmentDate();
                return;
            }
            // Written only by "Save changes".
            m_status = code;
            // save() looks at the pending appointment before it compares statuses, so one left
            // behind would be booked under another status.
            m_pendingAppointment.reset();
            setStatusBusy(false);
            showMessage(QString());
        },
        [this] { endStatusAttempt(QString::fromUtf16(schedulingNotOpenedMessage)); });
}

// open() returns at once and the attempt continues from the dialog's signals. Cancelling ends it
// without a message.
void JobEditScreen::pickAppointmentDate() {
    auto* dialog = new DatePickerDialog(QString::fromUtf16(selectAppointmentDateText),
                                        localCalendarDate(m_services.clock.now()), this);
    connect(dialog, &DatePickerDialog::dateChosen, this, &JobEditScreen::pickAppointmentPeriod);
    connect(dialog, &QDialog::rejected, this, [this] { endStatusAttempt(QString()); });
    dialog->open();
}

// The availability is read first because the dialog is built from it. The lambda carries the day
// on to the booking, as the dialog reports only the period and the override.
void JobEditScreen::pickAppointmentPeriod(QDate day) {
    deliver(
        this, m_services.executor.run([&scheduling = m_services.scheduling, day] {
            return scheduling.getAvailability(day);
        }),
        [this, day](const CalendarAvailability& availability) {
            auto* dialog = new AppointmentPeriodDialog(availability, this);
            connect(dialog, &AppointmentPeriodDialog::periodChosen, this,
                    [this, day](AppointmentPeriod period, bool capacityOverride) {
                        bookAppointment(day, period, capacityOverride);
                    });
            connect(dialog, &QDialog::rejected, this, [this] { endStatusAttempt(QString()); });
            dialog->open();
        },
        [this] { endStatusAttempt(QString::fromUtf16(schedulingNotOpenedMessage)); });
}

void JobEditScreen::bookAppointment(QDate day, AppointmentPeriod period, bool capacityOverride) {
    // Has to come before save(true), which returns without doing anything while the flag is set.
    setStatusBusy(false);
    m_status = JobStatus::scheduled().code;
    // Only held here; save() passes it to the store in one call with the customer and job.
    m_pendingAppointment =
        newAppointment(m_loaded.job.job_id, day, period, capacityOverride, m_services.clock.now());
    showMessage(QString());
    save(true);
}

// The attempt to change the status ended without a change: the drop-down
// shows the chosen status again, with the reason when there is one.
void JobEditScreen::endStatusAttempt(const QString& message) {
    setStatusBusy(false);
    // The attempt never touched m_status, so showing it again is enough.
    m_form->showStatus(m_status);
    if (!message.isEmpty())
        showMessage(message);
}

// Undoes a booking that could not be saved. If 1 was loaded, 2 chosen but not saved and a booking
// then tried, m_statusBeforeAttempt is 2, so the status returns to 2 and not to 1. The pending
// appointment goes too, or the next plain save would book it.
void JobEditScreen::restoreStatusBeforeAttempt() {
    m_status = m_statusBeforeAttempt;
    m_pendingAppointment.reset();
    m_form->showStatus(m_status);
}

JobEditDraft JobEditScreen::draft() const {
    return JobEditDraft{
        .loaded = m_loaded,
        .input = m_form->input(),
        .status = m_status,
        .customerBillingAddressId = m_customerBillingAddressId,
        .selectedServiceAddressId = m_selectedService,
        .selectedBillingAddressId = m_selectedBilling,
        .serviceLine3 = m_serviceLine3,
        .billingLine3 = m_billingLine3,
    };
}

// Runs the guard, then the validation, then one of three writes. restoreStatusOnFailure is true
// only after a booking, where a broken rule or a failed write must also take back the scheduled
// status.
void JobEditScreen::save(bool restoreStatusOnFailure) {
    if (m_saving || !m_jobFound || m_statusBusy)
        return;
    const JobEditDraft entered = draft();
    if (const auto message = jobEditValidationMessage(entered)) {
        showMessage(*message);
        if (restoreStatusOnFailure)
            restoreStatusBeforeAttempt();
        return;
    }
    // Set before the write is handed over, so a second click meets the guard above.
    setSaving(true);
    showMessage(QString());
    const Instant now = m_services.clock.now();
    const JobSearchResult records = buildJobEditRecords(entered, now);
    // The store refuses the write when the job's status moved on meanwhile,
    // or when anyone wrote the job since it was read.
    const Instant updatedAtAsRead = m_loaded.job.updated_at;
    // statusAsRead takes m_loadedStatus, not the new choice: with 1 loaded and 2 chosen it is 1.
    const JobBundle bundle{.customer = records.customer,
                           .job = records.job,
                           .statusAsRead = m_loadedStatus,
                           .updatedAtAsRead = updatedAtAsRead};
    QFuture<void> write;
    // Tested before the status comparison because a booking can lead back to the loaded status:
    // scheduled was loaded, another status chosen, then scheduled again. Comparing first would
    // save the job and drop the appointment.
    if (m_pendingAppointment) {
        write = m_services.executor.run(
            [&scheduling = m_services.scheduling, appointment = *m_pendingAppointment, bundle] {
                scheduling.createScheduledJobBundle(appointment, bundle);
            });
    } else if (m_status == m_loadedStatus) {
        write = m_services.executor.run([&repository = m_services.customerJobs, bundle] {
            repository.createJobBundle(bundle);
        });
    } else {
        // A changed status without a booking goes with a history entry. It runs from the loaded
        // status to the final one, so 1 loaded, then 2 and then 3 chosen gives one entry from 1 to
        // 3.
        write =
            m_services.executor.run([&scheduling = m_services.scheduling, records,
                                     statusAsRead = m_loadedStatus, updatedAtAsRead,
                                     event = statusChangeEvent(records.job.job_id, m_loadedStatus,
                                                               m_status, m_services.clock.now())] {
                scheduling.updateJobWithStatusEvent(records.customer, records.job, event,
                                                    statusAsRead, updatedAtAsRead);
            });
    }
    deliver(
        this, std::move(write), [this] { finish(true); },
        [this, restoreStatusOnFailure](const std::exception_ptr& failure) {
            // Every input stays for another attempt.
            setSaving(false);
            showMessage(saveFailureMessage(failure));
            if (restoreStatusOnFailure)
                restoreStatusBeforeAttempt();
        });
}

// Hands over the job as last read, without what is typed here; historyClosed() picks up a status
// changed there.
void JobEditScreen::openHistory() {
    auto* history = new JobHistoryScreen(m_services, m_pages, m_loaded.job);
    connect(history, &JobHistoryScreen::finished, this, &JobEditScreen::historyClosed);
    m_pages.push(history);
}

void JobEditScreen::openBilling() {
    m_pages.push(
        new BillingScreen(m_services, m_pages, m_loaded.job.job_id, m_loaded.job.job_number));
}

void JobEditScreen::historyClosed() {
    // Until the status as it now stands is known, a save would store the one
    // from before the history screen.
    setStatusBusy(true);
    deliver(
        this,
        m_services.executor.run(
            [&repository = m_services.customerJobs, jobId = m_loaded.job.job_id] {
                return repository.findJob(jobId);
            }),
        [this](std::optional<Job> job) {
            setStatusBusy(false);
            if (!job || m_saving || m_finished)
                return;
            // What the history screen changed is this desk's own: the row as it
            // now stands is the one a save replaces.
            m_loaded.job.current_status = job->current_status;
            m_loaded.job.updated_at = job->updated_at;
            // Only the status and update time are taken from the row, so typed text survives. A
            // status chosen here but not saved gives way to the stored one.
            m_loadedStatus = m_status = m_statusBeforeAttempt = job->current_status;
            m_pendingAppointment.reset();
            m_form->showStatus(m_status);
        },
        // A failed read leaves the status as it was; the save's own check
        // refuses it if it is stale.
        [this] { setStatusBusy(false); });
}

// Works on a copy of the customer with the trimmed contact text and current billing choice, so the
// next screen starts from what is typed here while m_loaded.customer stays as read.
void JobEditScreen::openSavedAddresses() {
    const JobEditInput typed = m_form->input();
    Customer customer = m_loaded.customer;
    customer.first_name = typed.firstName.trimmed();
    customer.last_name = typed.lastName.trimmed();
    customer.primary_phone = typed.primaryPhone.trimmed();
    customer.secondary_phone = typed.secondaryPhone.trimmed();
    customer.email = typed.email.trimmed();
    customer.billing_address_id = m_customerBillingAddressId;
    auto* addresses = new CustomerAddressScreen(m_services, customer);
    connect(addresses, &CustomerAddressScreen::finished, this,
            &JobEditScreen::savedAddressesClosed);
    m_pages.push(addresses);
}

void JobEditScreen::savedAddressesClosed(const Customer& customer) {
    if (m_saving || m_finished)
        return;
    // The read started below replaces this id when it succeeds; if it fails, this one stands.
    m_customerBillingAddressId = customer.billing_address_id;
    // The button is hidden while the addresses load; the keyboard comes back
    // to it afterwards.
    m_refocusAddressesButton = true;
    load(false);
}

// The page is switched first, because a hidden button cannot take the focus. std::exchange clears
// the request as it reads it, so the focus moves once; while loading starts, the request is left
// waiting.
void JobEditScreen::setLoading(bool loading) {
    m_pagesOfBody->setCurrentIndex(loading ? loadingPage : contentPage);
    if (!loading && std::exchange(m_refocusAddressesButton, false))
        m_addressesButton->setFocus(Qt::OtherFocusReason);
}

// Disabling the form disables its inputs too, as Qt child widgets follow their parent. The buttons
// also depend on m_jobFound, so the end of a save cannot bring them back for a missing job.
void JobEditScreen::setSaving(bool saving) {
    m_saving = saving;
    m_form->setEnabled(!saving);
    m_historyButton->setEnabled(!saving && m_jobFound);
    m_addressesButton->setEnabled(!saving && m_jobFound);
    m_billingButton->setEnabled(!saving && m_jobFound);
    m_saveButton->setEnabled(!saving && m_jobFound);
    m_saveButton->setText(QString::fromUtf16(saving ? savingText : saveChangesText));
    setBackEnabled(!saving);
}

// Blocks only the status choice and saving; the other inputs stay editable. The save button needs
// all three conditions, so clearing this flag does not enable it during a save or for a missing
// job.
void JobEditScreen::setStatusBusy(bool busy) {
    m_statusBusy = busy;
    m_form->status()->setEnabled(!busy);
    m_saveButton->setEnabled(!busy && !m_saving && m_jobFound);
}

// An empty text hides the label, which is how callers clear an earlier message.
void JobEditScreen::showMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

// The flag is set before the signal goes out, so a slot that leads back here finds it set and the
// screen is left only once. historyClosed() and savedAddressesClosed() test it as well and then
// ignore late results.
void JobEditScreen::finish(bool saved) {
    if (m_finished)
        return;
    m_finished = true;
    emit finished(saved);
    leave();
}

} // namespace tolvane
