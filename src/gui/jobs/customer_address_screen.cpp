#include "gui/jobs/customer_address_screen.h"

#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/jobs/address_edit_dialog.h"
#include "gui/jobs/customer_address_texts.h"
#include "gui/jobs/saved_address_list_model.h"
#include "gui/widgets/activating_list_view.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/progress_ring.h"
#include "gui/widgets/text_style.h"
#include "jobs/customer_job_repository.h"
#include "jobs/job_messages.h"
#include "platform/errors.h"
#include "storage/identifier.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int addressColumnWidth = 760;
constexpr int addressPageMargin = 24;
// Room below the list for the floating "Add address" button.
constexpr int addressButtonBand = 88;

using LoadedAddresses = std::pair<std::vector<CustomerServiceAddress>, std::optional<Address>>;

AddressEditResult editResultOf(const CustomerServiceAddress& saved) {
    const Address& address = saved.address;
    return {saved.label,
            {address.address_line_1, address.address_line_2, address.city, address.state,
             address.postal_code}};
}

// What a failed write says: the store's refusal of an address another desk
// wrote since it was read, in its own words; anything else as the change's
// own message.
QString writeFailureMessage(const std::exception_ptr& failure, const char16_t* failureMessage) {
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& error) {
        if (error.sentence() == QString::fromUtf16(addressChangedElsewhereSentence))
            return error.sentence();
    } catch (...) {
    }
    return QString::fromUtf16(failureMessage);
}

QAction* addMenuAction(QMenu* menu, const char16_t* text, const QString& objectName) {
    QAction* action = menu->addAction(QString::fromUtf16(text));
    action->setObjectName(objectName);
    return action;
}

} // namespace

CustomerAddressScreen::CustomerAddressScreen(WorkspaceServices services, Customer customer,
                                             QWidget* parent)
    : StackedPage(u"customerAddressScreen"_s, QString::fromUtf16(customerAddressesTitle), parent)
    , m_services(services)
    , m_customer(std::move(customer)) {
    m_states = new QStackedWidget;
    auto* loading = new QWidget(m_states);
    auto* ring = new ProgressRing(loading);
    ring->setObjectName(u"loadingIndicator"_s);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_states->addWidget(loading);

    m_content = new QWidget(m_states);
    m_content->setObjectName(u"addressContent"_s);
    auto* column = new QWidget(m_content);
    column->setMaximumWidth(addressColumnWidth);
    auto* name = styledLabel(m_customer.first_name + u' ' + m_customer.last_name, TextStyle::title,
                             u"customerNameLabel"_s, column);
    auto* explanation = styledLabel(QString::fromUtf16(reusableAddressesText), TextStyle::secondary,
                                    u"reusableAddressesLabel"_s, column);
    explanation->setWordWrap(true);
    m_message = styledLabel(QString(), TextStyle::error, u"messageLabel"_s, column);
    m_message->setWordWrap(true);
    m_message->hide();
    m_empty = makeEmptyState(QString::fromUtf16(noSavedAddressesText), u"noSavedAddressesLabel"_s,
                             column);
    m_model = new SavedAddressListModel(this);
    m_list = new ActivatingListView(column);
    m_list->setObjectName(u"savedAddressList"_s);
    m_list->setModel(m_model);
    auto* delegate = new ListRowDelegate(0, m_list);
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::StyledPanel);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(name);
    columnLayout->addWidget(explanation);
    columnLayout->addWidget(m_message);
    columnLayout->addSpacing(4);
    columnLayout->addWidget(m_empty);
    columnLayout->addWidget(m_list, 1);
    columnLayout->addStretch(0);
    auto* contentLayout = new QHBoxLayout(m_content);
    contentLayout->setContentsMargins(addressPageMargin, addressPageMargin / 2, addressPageMargin,
                                      addressButtonBand);
    contentLayout->addWidget(column);
    m_states->addWidget(m_content);
    setBody(m_states);

    m_addButton = makeFloatingButton(QString::fromUtf16(addAddressText), u"addAddressButton"_s,
                                     glyph::add, this);

    connect(m_addButton, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    connect(m_list, &ActivatingListView::rowActivated, this, &CustomerAddressScreen::openRowMenu);
    load();
}

void CustomerAddressScreen::goBack() {
    // The page stays until its write is done, so the write's outcome has a place.
    if (m_writing || m_finished)
        return;
    m_finished = true;
    emit finished(m_customer);
    leave();
}

void CustomerAddressScreen::resizeEvent(QResizeEvent* event) {
    StackedPage::resizeEvent(event);
    placeFloatingButton(m_addButton, addressPageMargin);
}

void CustomerAddressScreen::load() {
    setBusy(true);
    deliver(
        this,
        m_services.executor.run([&repository = m_services.customerJobs,
                                 customerId = m_customer.customer_id]() -> LoadedAddresses {
            auto saved = repository.listServiceAddresses(customerId, false);
            return {std::move(saved), repository.findBillingAddress(customerId)};
        }),
        [this](LoadedAddresses loaded) {
            m_model->setAddresses(
                shownSavedAddresses(m_customer.customer_id, std::move(loaded.first), loaded.second),
                m_customer.billing_address_id);
            showMessage(QString());
            setBusy(false);
        },
        [this] {
            showMessage(QString::fromUtf16(savedAddressesNotLoadedMessage));
            setBusy(false);
        });
}

void CustomerAddressScreen::openRowMenu(const QModelIndex& index) {
    if (m_busy || !index.isValid())
        return;
    const CustomerServiceAddress saved = m_model->address(index.row());
    auto* menu = new QMenu(this);
    menu->setObjectName(u"addressMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(addMenuAction(menu, editSavedAddressText, u"editAddressAction"_s), &QAction::triggered,
            this, [this, saved] { edit(saved); });
    if (!saved.is_default) {
        connect(addMenuAction(menu, setDefaultServiceText, u"setDefaultServiceAction"_s),
                &QAction::triggered, this, [this, saved] { setDefaultService(saved); });
    }
    if (!m_model->isBillingAddress(saved)) {
        connect(addMenuAction(menu, setDefaultBillingText, u"setDefaultBillingAction"_s),
                &QAction::triggered, this, [this, saved] { setDefaultBilling(saved); });
    }
    if (saved.active) {
        connect(addMenuAction(menu, deactivateAddressText, u"deactivateAddressAction"_s),
                &QAction::triggered, this, [this, saved] { setActive(saved, false); });
    } else {
        connect(addMenuAction(menu, reactivateAddressText, u"reactivateAddressAction"_s),
                &QAction::triggered, this, [this, saved] { setActive(saved, true); });
    }
    // Right-aligned under the row's menu mark.
    const QRect mark = ListRowDelegate::trailingMarkRect(m_list->visualRect(index));
    menu->popup(m_list->viewport()->mapToGlobal(
        QPoint(mark.right() - menu->sizeHint().width(), mark.bottom())));
}

void CustomerAddressScreen::edit(const std::optional<CustomerServiceAddress>& existing) {
    if (m_busy)
        return;
    auto* dialog = new AddressEditDialog(
        existing ? std::optional(editResultOf(*existing)) : std::nullopt, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog stays open until the write is done, so a refused write keeps
    // what was typed.
    dialog->keepOpenWhileWriting();
    connect(dialog, &AddressEditDialog::saved, this,
            [this, existing, dialog = QPointer(dialog)](const AddressEditResult& result) {
                saveEdited(existing, result, dialog);
            });
    dialog->open();
}

void CustomerAddressScreen::saveEdited(const std::optional<CustomerServiceAddress>& existing,
                                       const AddressEditResult& result,
                                       QPointer<AddressEditDialog> dialog) {
    const Instant now = m_services.clock.now();
    const Address address{
        .address_id = existing ? existing->address.address_id : newIdentifier(),
        .address_line_1 = result.address.line1,
        .address_line_2 = result.address.line2,
        .address_line_3 = QString(),
        .city = result.address.city,
        .state = result.address.state.toUpper(),
        .postal_code = result.address.zip,
        .created_at = existing ? existing->address.created_at : now,
        .updated_at = now,
    };
    // A customer's first active address becomes its default service address.
    const CustomerServiceAddress saved{
        .customer_id = m_customer.customer_id,
        .address = address,
        .label = result.label,
        .is_default = existing ? existing->is_default : !m_model->hasActiveAddress(),
        .active = existing ? existing->active : true,
    };
    // An edit replaces only the row it was opened from.
    const std::optional<Instant> updatedAtAsRead =
        existing ? std::optional(existing->address.updated_at) : std::nullopt;
    write(
        m_services.executor.run([&repository = m_services.customerJobs, saved, updatedAtAsRead] {
            repository.saveServiceAddress(saved, updatedAtAsRead);
        }),
        savedAddressNotUpdatedMessage,
        [dialog] {
            if (dialog)
                dialog->writeFinished(std::nullopt);
        },
        [dialog](const QString& failure) {
            if (dialog)
                dialog->writeFinished(failure);
        });
}

void CustomerAddressScreen::setDefaultService(const CustomerServiceAddress& saved) {
    CustomerServiceAddress link = saved;
    link.is_default = true;
    link.active = true;
    write(m_services.executor.run([&repository = m_services.customerJobs, link] {
        repository.linkServiceAddress(link);
    }),
          defaultServiceNotChangedMessage);
}

void CustomerAddressScreen::setDefaultBilling(const CustomerServiceAddress& saved) {
    const Instant now = m_services.clock.now();
    write(m_services.executor.run([&repository = m_services.customerJobs, saved, now] {
        repository.setDefaultBillingAddress(saved, now);
    }),
          defaultBillingNotChangedMessage, [this, addressId = saved.address.address_id, now] {
              // Only a stored choice reaches the chips and the opener.
              m_customer.billing_address_id = addressId;
              m_customer.updated_at = now;
          });
}

void CustomerAddressScreen::setActive(const CustomerServiceAddress& saved, bool active) {
    if (!active && m_model->isBillingAddress(saved)) {
        showMessage(QString::fromUtf16(deactivateBillingRefusedMessage));
        return;
    }
    CustomerServiceAddress link = saved;
    link.active = active;
    // A deactivated address is never the default.
    link.is_default = active && saved.is_default;
    write(m_services.executor.run([&repository = m_services.customerJobs, link] {
        repository.linkServiceAddress(link);
    }),
          addressStatusNotChangedMessage);
}

void CustomerAddressScreen::write(QFuture<void> change, const char16_t* failureMessage,
                                  std::function<void()> onWritten,
                                  std::function<void(const QString&)> onFailed) {
    m_writing = true;
    setBackEnabled(false);
    setBusy(true);
    deliver(
        this, std::move(change),
        [this, onWritten = std::move(onWritten)] {
            m_writing = false;
            setBackEnabled(true);
            if (onWritten)
                onWritten();
            load();
        },
        [this, failureMessage, onFailed = std::move(onFailed)](const std::exception_ptr& failure) {
            m_writing = false;
            setBackEnabled(true);
            const QString message = writeFailureMessage(failure, failureMessage);
            showMessage(message);
            setBusy(false);
            if (onFailed)
                onFailed(message);
        });
}

void CustomerAddressScreen::setBusy(bool busy) {
    m_busy = busy;
    m_addButton->setEnabled(!busy);
    // The keyboard stays on the page while its content is replaced.
    if (busy && isAncestorOf(QApplication::focusWidget()))
        setFocus();
    m_states->setCurrentWidget(busy ? m_states->widget(0) : m_content);
    if (busy)
        return;
    const int rows = m_model->rowCount();
    m_empty->setVisible(rows == 0);
    m_list->setVisible(rows > 0);
    // As tall as its rows; longer lists scroll inside the page.
    int height = 2 * m_list->frameWidth();
    for (int row = 0; row < rows; ++row)
        height += m_list->sizeHintForRow(row);
    m_list->setMaximumHeight(height);
    if (hasFocus()) {
        if (rows > 0)
            m_list->setFocus();
        else
            m_addButton->setFocus();
    }
}

void CustomerAddressScreen::showMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

} // namespace tolvane
