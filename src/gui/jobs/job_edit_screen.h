#pragma once

#include "gui/jobs/job_edit_draft.h"
#include "gui/pages/page_stack.h"
#include "gui/pages/workspace_services.h"
#include "jobs/address.h"
#include "jobs/job.h"
#include "scheduling/appointment.h"

#include <QDate>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tolvane {

class JobEditForm;

// Changes one job and its customer's name and contacts: the job's own billing
// and service address copies, its status, contract and appliance. The job is
// read afresh as the page opens, and that row is the job "as loaded". Choosing
// Scheduled books an appointment and saves at once; any other status change
// is saved with "Save changes" together with a history entry. While a save
// runs the page, its back action included, is disabled.
class JobEditScreen : public StackedPage {
    Q_OBJECT

public:
    JobEditScreen(WorkspaceServices services, PageStack& pages, JobSearchResult loaded,
                  QWidget* parent = nullptr);

    // The history screen opened from here has closed: the job's status as it
    // now stands is taken as the status it was loaded with.
    void historyClosed();
    // The saved-address screen opened from here returned this customer: its
    // billing address is kept and the addresses are loaded again.
    void savedAddressesClosed(const Customer& customer);

signals:
    // Reported once, as the page leaves: whether the job was saved.
    void finished(bool saved);

protected:
    void goBack() override;

private:
    struct Loaded;

    void load(bool readJob);
    void showLoaded(const Loaded& loaded);
    void chooseServiceAddress(const QVariant& addressId);
    void chooseBillingAddress(const QVariant& addressId);
    void selectStatus(int code);
    void pickAppointmentDate();
    void pickAppointmentPeriod(QDate day);
    void bookAppointment(QDate day, AppointmentPeriod period, bool capacityOverride);
    void endStatusAttempt(const QString& message);
    void restoreStatusBeforeAttempt();
    void save(bool restoreStatusOnFailure);
    void openHistory();
    void openBilling();
    void openSavedAddresses();
    void setLoading(bool loading);
    void setSaving(bool saving);
    void setStatusBusy(bool busy);
    void showMessage(const QString& message);
    void finish(bool saved);
    JobEditDraft draft() const;

    WorkspaceServices m_services;
    PageStack& m_pages;
    JobSearchResult m_loaded;
    // The status the job had as loaded; a change from it is a status change.
    int m_loadedStatus;
    // The chosen status.
    int m_status;
    // What the status drop-down showed before a Scheduled attempt; a failed
    // attempt returns to it.
    int m_statusBeforeAttempt;
    std::optional<QString> m_customerBillingAddressId;
    std::vector<CustomerServiceAddress> m_serviceOptions;
    std::vector<CustomerServiceAddress> m_billingOptions;
    std::optional<QString> m_selectedService;
    std::optional<QString> m_selectedBilling;
    QString m_serviceLine3;
    QString m_billingLine3;
    std::optional<Appointment> m_pendingAppointment;
    bool m_jobFound = true;
    bool m_saving = false;
    bool m_statusBusy = false;
    bool m_finished = false;
    bool m_refocusAddressesButton = false;

    QStackedWidget* m_pagesOfBody;
    QWidget* m_content;
    QPushButton* m_historyButton;
    QPushButton* m_billingButton;
    QPushButton* m_addressesButton;
    JobEditForm* m_form;
    QPushButton* m_saveButton;
    QLabel* m_message;
};

} // namespace tolvane
