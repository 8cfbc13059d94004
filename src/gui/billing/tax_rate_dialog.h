#pragma once

#include "billing/billing_account.h"

#include <QDialog>

#include <cstdint>

class QLabel;

namespace tolvane {

class OutlinedTextField;

// Asks for the sales-tax rate of a new invoice, starting from the rate given
// (the stored default). Opened with open(); deletes itself on close and emits
// rateChosen() only for a valid "Create draft", in basis points.
class TaxRateDialog : public QDialog {
    Q_OBJECT

public:
    TaxRateDialog(BillingAccount account, std::int64_t initialBasisPoints,
                  QWidget* parent = nullptr);

signals:
    void rateChosen(std::int64_t basisPoints);

private:
    void create();

    OutlinedTextField* m_rate;
    QLabel* m_error;
};

} // namespace tolvane
