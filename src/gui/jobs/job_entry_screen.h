#pragma once

#include "gui/jobs/job_entry_draft.h"
#include "gui/pages/page_stack.h"
#include "gui/pages/workspace_services.h"

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tolvane {

class ActivatingListView;
class AddressFields;
class CustomerMatchModel;
class OutlinedDropDown;
class OutlinedTextArea;
class OutlinedTextField;

// Creates one job: find a customer or enter a new one, choose or enter the
// service property and the bill-to address, describe the job, save. Opened
// without a slot it creates a deferred job; with one, a scheduled job with its
// appointment in that slot. While a save runs the
// whole page, its back action included, is disabled; the save uses the inputs
// as they were when it was pressed.
class JobEntryScreen : public StackedPage {
    Q_OBJECT

public:
    JobEntryScreen(WorkspaceServices services, PageStack& pages, QWidget* parent = nullptr,
                   std::optional<ScheduledSlot> slot = std::nullopt);

signals:
    // Reported once, as the page leaves: whether a job was created.
    void finished(bool jobCreated);

protected:
    void goBack() override;

private:
    void searchCustomers();
    void selectCustomer(const Customer& customer);
    void showSelectedCustomer(const Customer& customer, std::vector<CustomerServiceAddress> saved,
                              std::optional<Address> billing);
    void startNewCustomer();
    void changeCustomer();
    void manageAddresses();
    void setEnteringNewProperty(bool entering);
    void fillAddressChoices();
    void save();
    void setSaving(bool saving);
    void finish(bool jobCreated);
    void showMessage(const QString& message);
    void showLayout();
    JobEntryDraft draft() const;
    QString saveText() const;

    WorkspaceServices m_services;
    PageStack& m_pages;
    // Set when the job is booked into a day and period.
    std::optional<ScheduledSlot> m_slot;
    std::optional<Customer> m_selectedCustomer;
    bool m_newCustomerMode = false;
    std::vector<CustomerServiceAddress> m_savedAddresses;
    std::optional<Address> m_customerBillingAddress;
    bool m_enteringNewProperty = false;
    bool m_saving = false;
    bool m_finished = false;
    int m_searchCounter = 0;
    // Changes whenever the customer choice does, so a late address load for an
    // earlier choice is dropped.
    int m_customerChoice = 0;

    QWidget* m_form;
    QPushButton* m_manageAddresses;
    // Finding a customer.
    QWidget* m_finding;
    OutlinedTextField* m_search;
    ActivatingListView* m_matchList;
    CustomerMatchModel* m_matches;
    // A new customer.
    QWidget* m_newCustomer;
    OutlinedTextField* m_firstName;
    OutlinedTextField* m_lastName;
    OutlinedTextField* m_primaryPhone;
    OutlinedTextField* m_secondaryPhone;
    OutlinedTextField* m_email;
    // The selected customer.
    QWidget* m_selected;
    QLabel* m_selectedName;
    QLabel* m_selectedContact;
    QLabel* m_selectedBilling;
    OutlinedDropDown* m_billTo;
    // Property, billing and job.
    QWidget* m_details;
    QWidget* m_newProperty;
    OutlinedTextField* m_propertyLabel;
    AddressFields* m_serviceFields;
    QPushButton* m_useSavedProperty;
    QWidget* m_savedProperty;
    OutlinedDropDown* m_serviceAddress;
    QCheckBox* m_billingSame;
    QWidget* m_billing;
    AddressFields* m_billingFields;
    OutlinedTextField* m_contractId;
    OutlinedTextField* m_applianceType;
    OutlinedTextField* m_applianceBrand;
    OutlinedTextArea* m_reportedProblem;
    OutlinedTextArea* m_notes;
    QPushButton* m_saveButton;
    QLabel* m_message;
};

} // namespace tolvane
