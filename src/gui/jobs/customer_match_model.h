#pragma once

#include "jobs/customer.h"

#include <QAbstractListModel>

#include <vector>

namespace tolvane {

// Customers found by job entry's search: "first last" over "phone  email".
class CustomerMatchModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CustomerMatchModel(QObject* parent = nullptr);

    void setMatches(std::vector<Customer> matches);
    const Customer& match(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Customer> m_matches;
};

// "first last" and "primary phone  email", as the selected customer shows too.
QString customerNameText(const Customer& customer);
QString customerContactText(const Customer& customer);

} // namespace tolvane
