#include "gui/billing/tax_rate_dialog.h"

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

namespace {
constexpr std::int64_t fullRateBasisPoints = 10'000;
} // namespace

TaxRateDialog::TaxRateDialog(BillingAccount account, std::int64_t initialBasisPoints,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"taxRateDialog"_s);
    const QString title = QString::fromUtf16(createDraftTitlePrefix) + billingAccountName(account) +
                          QString::fromUtf16(invoiceDraftSuffix);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    m_rate = new OutlinedTextField(u"taxRateField"_s, QString::fromUtf16(taxRateLabel), this);
    m_rate->setText(rateText(initialBasisPoints));
    m_error = styledLabel(QString(), TextStyle::error, u"dialogError"_s, this);
    m_error->setWordWrap(true);
    m_error->hide();
    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    auto* create = makeButton(QString::fromUtf16(createDraftText), u"createDraftButton"_s,
                              ButtonKind::filled, this);
    layOutDialog(this, title, {m_rate, m_error}, {cancel, create});
    setFirstField(this, m_rate);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &TaxRateDialog::create);
    // Enter accepts the rate shown, so an unchanged default costs one key.
    connect(m_rate, &OutlinedTextField::submitted, this, &TaxRateDialog::create);
}

void TaxRateDialog::create() {
    const std::optional<std::int64_t> rate = parseRateBasisPoints(m_rate->text().trimmed());
    if (!rate || *rate < 0 || *rate > fullRateBasisPoints) {
        m_error->setText(QString::fromUtf16(invalidTaxRateMessage));
        m_error->show();
        return;
    }
    emit rateChosen(*rate);
    accept();
}

} // namespace tolvane
