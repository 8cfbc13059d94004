#pragma once

#include "gui/pages/page_stack.h"
#include "gui/pages/workspace_services.h"
#include "jobs/address.h"
#include "jobs/customer.h"

#include <QFuture>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QModelIndex;
class QPushButton;
class QStackedWidget;

namespace tolvane {

class ActivatingListView;
class AddressEditDialog;
class SavedAddressListModel;
struct AddressEditResult;

// One customer's saved addresses, active and inactive, with their default
// service and billing marks: add and edit them, choose the defaults,
// deactivate and reactivate. Every change is written at once; while one is
// written the page, its back action included, is disabled. Leaving reports
// the customer with its latest billing choice.
class CustomerAddressScreen : public StackedPage {
    Q_OBJECT

public:
    CustomerAddressScreen(WorkspaceServices services, Customer customer, QWidget* parent = nullptr);

signals:
    // Reported once, as the page leaves: the customer in its latest form.
    void finished(const tolvane::Customer& customer);

protected:
    void goBack() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void openRowMenu(const QModelIndex& index);
    void edit(const std::optional<CustomerServiceAddress>& existing);
    void saveEdited(const std::optional<CustomerServiceAddress>& existing,
                    const AddressEditResult& result, QPointer<AddressEditDialog> dialog);
    void setDefaultService(const CustomerServiceAddress& saved);
    void setDefaultBilling(const CustomerServiceAddress& saved);
    void setActive(const CustomerServiceAddress& saved, bool active);
    // Writes, then loads again; on failure shows the message (the store's own
    // sentence for an address changed elsewhere). onWritten runs once the
    // write has succeeded, onFailed with the message shown once it failed.
    void write(QFuture<void> change, const char16_t* failureMessage,
               std::function<void()> onWritten = {},
               std::function<void(const QString&)> onFailed = {});
    void setBusy(bool busy);
    void showMessage(const QString& message);

    WorkspaceServices m_services;
    Customer m_customer;
    bool m_busy = true;
    bool m_writing = false;
    bool m_finished = false;

    QStackedWidget* m_states;
    QWidget* m_content;
    QLabel* m_message;
    QLabel* m_empty;
    ActivatingListView* m_list;
    SavedAddressListModel* m_model;
    QPushButton* m_addButton;
};

} // namespace tolvane
