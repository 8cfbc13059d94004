#include "gui/users/managed_user_list_model.h"

#include "gui/users/user_administration_texts.h"

namespace tolvane {

void ManagedUserListModel::setUsers(std::vector<ManagedUser> users) {
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
}

const ManagedUser& ManagedUserListModel::user(const QModelIndex& index) const {
    return m_users.at(static_cast<std::size_t>(index.row()));
}

int ManagedUserListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_users.size());
}

QVariant ManagedUserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ManagedUser& shown = user(index);
    switch (role) {
    case Qt::DisplayRole:
        return shown.displayName;
    case subtitleRole:
        return managedUserSubtitle(shown);
    case Qt::AccessibleTextRole:
        return shown.displayName + QString::fromUtf16(subtitleSeparator) +
               managedUserSubtitle(shown);
    default:
        return {};
    }
}

QString managedUserSubtitle(const ManagedUser& user) {
    const QString separator = QString::fromUtf16(subtitleSeparator);
    QString subtitle = user.loginName + separator + roleDisplayName(user.role);
    if (!user.enabled)
        subtitle += separator + QString::fromUtf16(disabledMark);
    return subtitle;
}

QString roleDisplayName(const QString& role) {
    return QString(role).replace(u'_', u' ');
}

} // namespace tolvane
