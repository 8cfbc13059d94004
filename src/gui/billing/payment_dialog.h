#pragma once

#include "billing/billing_account.h"

#include <QDialog>

#include <cstdint>

class QLabel;

namespace tolvane {

class OutlinedTextField;

// Asks for the amount and reference of a payment to one account. Opened with
// open(); deletes itself on close and emits paymentChosen() only for a valid
// "Record payment", with the reference trimmed.
class PaymentDialog : public QDialog {
    Q_OBJECT

public:
    explicit PaymentDialog(BillingAccount account, QWidget* parent = nullptr);

signals:
    void paymentChosen(std::int64_t amountCents, const QString& reference);

private:
    void record();

    OutlinedTextField* m_amount;
    OutlinedTextField* m_reference;
    QLabel* m_error;
};

} // namespace tolvane
