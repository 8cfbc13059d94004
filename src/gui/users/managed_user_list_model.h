#pragma once

#include "identity/local_user_administration_client.h"

#include <QAbstractListModel>

#include <vector>

namespace tolvane {

// The accounts of the Users section, one row each.
class ManagedUserListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The display name is the row's DisplayRole.
    enum Role { subtitleRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setUsers(std::vector<ManagedUser> users);
    const ManagedUser& user(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ManagedUser> m_users;
};

// The login name, the role with blanks for underscores, and the disabled mark.
QString managedUserSubtitle(const ManagedUser& user);
// A role name as shown: every "_" as a blank.
QString roleDisplayName(const QString& role);

} // namespace tolvane
