#include "gui/jobs/saved_address_list_model.h"

#include "gui/jobs/customer_address_texts.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/spoken_row_text.h"

#include <algorithm>

namespace tolvane {

using namespace Qt::StringLiterals;

std::vector<CustomerServiceAddress> shownSavedAddresses(const QString& customerId,
                                                        std::vector<CustomerServiceAddress> saved,
                                                        const std::optional<Address>& billing) {
    const bool billingSaved =
        billing && std::any_of(saved.begin(), saved.end(), [&](const CustomerServiceAddress& link) {
            return link.address.address_id == billing->address_id;
        });
    if (billing && !billingSaved) {
        saved.push_back(CustomerServiceAddress{
            customerId, *billing, QString::fromUtf16(billingAddressLabel), false, true});
    }
    return saved;
}

void SavedAddressListModel::setAddresses(std::vector<CustomerServiceAddress> addresses,
                                         const std::optional<QString>& billingAddressId) {
    beginResetModel();
    m_addresses = std::move(addresses);
    m_billingAddressId = billingAddressId;
    endResetModel();
}

const CustomerServiceAddress& SavedAddressListModel::address(int row) const {
    return m_addresses.at(static_cast<std::size_t>(row));
}

bool SavedAddressListModel::isBillingAddress(const CustomerServiceAddress& address) const {
    return m_billingAddressId == address.address.address_id;
}

bool SavedAddressListModel::hasActiveAddress() const {
    return std::any_of(m_addresses.begin(), m_addresses.end(),
                       [](const CustomerServiceAddress& saved) { return saved.active; });
}

int SavedAddressListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_addresses.size());
}

QVariant SavedAddressListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CustomerServiceAddress& saved = address(index.row());
    const Address& place = saved.address;
    switch (role) {
    case Qt::DisplayRole:
        return saved.label.isEmpty() ? QString::fromUtf16(addressFallbackLabel) : saved.label;
    case Qt::AccessibleTextRole:
        return list_row::spokenText(index);
    case list_row::subtitleLines: {
        QStringList lines{place.address_line_1,
                          place.city + u", "_s + place.state + u' ' + place.postal_code};
        if (!saved.active)
            lines << QString::fromUtf16(inactiveText);
        return lines;
    }
    case list_row::subtitleLineCount:
        return saved.active ? 2 : 3;
    case list_row::chips: {
        QStringList chips;
        if (saved.is_default)
            chips << QString::fromUtf16(defaultServiceChip);
        if (isBillingAddress(saved))
            chips << QString::fromUtf16(defaultBillingChip);
        return chips;
    }
    case list_row::trailingMark:
        // Every address has its menu, inactive ones included.
        return QVariant::fromValue(list_row::TrailingMark::menu);
    case list_row::dimmed:
        return !saved.active;
    default:
        return {};
    }
}

} // namespace tolvane
