#include "gui/jobs/customer_match_model.h"

#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/spoken_row_text.h"

namespace tolvane {

using namespace Qt::StringLiterals;

QString customerNameText(const Customer& customer) {
    return customer.first_name + u' ' + customer.last_name;
}

QString customerContactText(const Customer& customer) {
    return customer.primary_phone + u"  "_s + customer.email;
}

CustomerMatchModel::CustomerMatchModel(QObject* parent)
    : QAbstractListModel(parent) {}

void CustomerMatchModel::setMatches(std::vector<Customer> matches) {
    beginResetModel();
    m_matches = std::move(matches);
    endResetModel();
}

const Customer& CustomerMatchModel::match(int row) const {
    return m_matches.at(static_cast<std::size_t>(row));
}

int CustomerMatchModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_matches.size());
}

QVariant CustomerMatchModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Customer& customer = m_matches[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return customerNameText(customer);
    case Qt::AccessibleTextRole:
        return list_row::spokenText(index);
    case list_row::subtitleLines:
        return QStringList{customerContactText(customer)};
    case list_row::subtitleLineCount:
        return 1;
    default:
        return {};
    }
}

} // namespace tolvane
