#pragma once

#include "gui/jobs/job_edit_draft.h"
#include "jobs/address.h"

#include <QWidget>

#include <array>

class QLabel;

namespace tolvane {

class AddressFields;
class CollapsibleSection;
class OutlinedDropDown;
class OutlinedTextArea;
class OutlinedTextField;

// The six folding sections of job edit with their inputs: customer, the job's
// billing copy, its service location, its status, contract and appliance.
// It holds what is typed; the screen decides what the choices mean.
class JobEditForm : public QWidget {
    Q_OBJECT

public:
    explicit JobEditForm(QWidget* parent = nullptr);

    JobEditInput input() const;
    void setInput(const JobEditInput& input);
    void setBillingFields(const AddressInput& address);
    void setServiceFields(const QString& label, const AddressInput& address);

    // The saved addresses offered for each copy; the service fields show only
    // while a service address is selected.
    void setServiceOptions(const std::vector<CustomerServiceAddress>& options,
                           const std::optional<QString>& selected);
    void setBillingOptions(const std::vector<CustomerServiceAddress>& options,
                           const std::optional<QString>& selected);
    void showServiceSelected(bool selected);
    void showStatus(int code);

    OutlinedDropDown* serviceChoice() const { return m_serviceChoice; }
    OutlinedDropDown* billingChoice() const { return m_billingChoice; }
    OutlinedDropDown* status() const { return m_status; }

private:
    OutlinedTextField* m_firstName;
    OutlinedTextField* m_lastName;
    OutlinedTextField* m_primaryPhone;
    OutlinedTextField* m_secondaryPhone;
    OutlinedTextField* m_email;
    OutlinedDropDown* m_billingChoice;
    AddressFields* m_billing;
    QLabel* m_noService;
    OutlinedDropDown* m_serviceChoice;
    QWidget* m_serviceDetails;
    OutlinedTextField* m_propertyLabel;
    AddressFields* m_service;
    OutlinedDropDown* m_status;
    OutlinedTextField* m_contractSource;
    OutlinedTextField* m_contractId;
    OutlinedTextField* m_contractAuthorization;
    OutlinedTextField* m_contractLimit;
    OutlinedTextField* m_contractDeductible;
    OutlinedTextField* m_deductibleType;
    OutlinedTextField* m_chargeType;
    OutlinedTextArea* m_contractNotes;
    OutlinedTextField* m_applianceType;
    OutlinedTextField* m_applianceBrand;
    OutlinedTextField* m_applianceModel;
    OutlinedTextField* m_serialNumber;
    OutlinedTextArea* m_reportedProblem;
    OutlinedTextArea* m_notes;
};

} // namespace tolvane
