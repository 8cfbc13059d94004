#include "gui/billing/payment_dialog.h"

#include "gui/billing/billing_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/text_style.h"
#include "money/money.h"

#include <QLabel>
#include <QPushButton>

namespace tolvane {

using namespace Qt::StringLiterals;

PaymentDialog::PaymentDialog(BillingAccount account, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"paymentDialog"_s);
    const QString title = QString::fromUtf16(recordPaymentTitlePrefix) +
                          billingAccountName(account) + QString::fromUtf16(paymentTitleSuffix);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    m_amount = new OutlinedTextField(u"amountField"_s, QString::fromUtf16(amountLabel), this);
    m_reference =
        new OutlinedTextField(u"referenceField"_s, QString::fromUtf16(referenceLabel), this);
    m_error = styledLabel(QString(), TextStyle::error, u"dialogError"_s, this);
    m_error->setWordWrap(true);
    m_error->hide();
    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    auto* record = makeButton(QString::fromUtf16(recordPaymentText), u"recordPaymentButton"_s,
                              ButtonKind::filled, this);
    layOutDialog(this, title, {m_amount, m_reference, m_error}, {cancel, record});
    setFirstField(this, m_amount);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(record, &QPushButton::clicked, this, &PaymentDialog::record);
    connect(m_amount, &OutlinedTextField::submitted, this, &PaymentDialog::record);
    connect(m_reference, &OutlinedTextField::submitted, this, &PaymentDialog::record);
}

void PaymentDialog::record() {
    // An amount that reads as no whole cent is no payment either.
    const std::optional<std::int64_t> cents = parseMoneyCents(m_amount->text().trimmed());
    if (!cents || *cents <= 0) {
        m_error->setText(QString::fromUtf16(invalidPaymentMessage));
        m_error->show();
        return;
    }
    emit paymentChosen(*cents, m_reference->text().trimmed());
    accept();
}

} // namespace tolvane
