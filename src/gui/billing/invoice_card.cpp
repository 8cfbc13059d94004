#include "gui/billing/invoice_card.h"

#include "gui/billing/billing_row_model.h"
#include "gui/billing/billing_texts.h"
#include "gui/billing/fitted_list.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/collapsible_section.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "money/money.h"
#include "platform/text_constant.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

QString cardTitle(const JobInvoice& invoice) {
    const QString account = billingAccountName(invoice.account);
    if (invoice.state == InvoiceState::draft)
        return account + text(invoiceDraftSuffix);
    return account + text(invoiceNumberInfix) + invoice.invoiceNumber.value_or(QString());
}

} // namespace

InvoiceCard::InvoiceCard(const JobInvoice& invoice, bool expanded, QWidget* parent)
    : CardFrame(parent)
    , m_invoice(invoice) {
    setObjectName(u"invoiceCard"_s);
    setContentsMargins(16, 12, 12, 12);

    auto* title = styledLabel(cardTitle(invoice), TextStyle::title, u"invoiceTitle"_s, this);
    auto* subtitle =
        styledLabel(invoice.recipientName + text(invoiceTotalInfix) + moneyText(invoice.totalCents),
                    TextStyle::secondary, u"invoiceSubtitle"_s, this);
    title->setWordWrap(true);
    subtitle->setWordWrap(true);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(u"invoiceToggle"_s);
    m_toggle->setAutoRaise(true);
    m_toggle->setIconSize(QSize(24, 24));

    const auto action = [this](const char16_t* label, const QString& objectName, ButtonKind kind) {
        QPushButton* button = makeButton(text(label), objectName, kind, this);
        m_actions.push_back(button);
        return button;
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (invoice.state == InvoiceState::draft) {
        QPushButton* issue = action(issueInvoiceText, u"issueInvoiceButton"_s, ButtonKind::filled);
        QPushButton* remove = action(deleteDraftText, u"deleteDraftButton"_s, ButtonKind::text);
        setErrorTone(remove);
        connect(issue, &QPushButton::clicked, this, &InvoiceCard::issueRequested);
        connect(remove, &QPushButton::clicked, this, &InvoiceCard::deleteRequested);
    } else {
        QPushButton* view = action(viewInvoiceText, u"viewInvoiceButton"_s, ButtonKind::outlined);
        QPushButton* print =
            action(printInvoiceText, u"printInvoiceButton"_s, ButtonKind::outlined);
        connect(view, &QPushButton::clicked, this, &InvoiceCard::viewRequested);
        connect(print, &QPushButton::clicked, this, &InvoiceCard::printRequested);
    }
    for (QPushButton* button : m_actions)
        buttons->addWidget(button);
    buttons->addStretch(1);

    m_body = new QWidget(this);
    m_error = styledLabel(QString(), TextStyle::error, u"invoiceError"_s, m_body);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->hide();
    auto* model = new BillingRowModel(this);
    model->setRows(invoiceRows(invoice));
    QListView* rows = makeFittedList(model, u"invoiceRows"_s, m_body);
    // The rows only show; nothing happens on them.
    rows->setSelectionMode(QAbstractItemView::NoSelection);
    rows->setFocusPolicy(Qt::NoFocus);
    rows->viewport()->setCursor(Qt::ArrowCursor);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    body->addWidget(m_error);
    body->addWidget(rows);

    auto* heading = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    heading->addLayout(titles, 1);
    heading->addWidget(m_toggle, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(heading);
    layout->addLayout(buttons);
    layout->addWidget(m_body);

    connect(m_toggle, &QToolButton::clicked, this, [this] {
        setExpanded(!isExpanded());
        emit expandedChanged(isExpanded());
    });
    setExpanded(expanded);
}

bool InvoiceCard::isExpanded() const {
    return !m_body->isHidden();
}

void InvoiceCard::setExpanded(bool expanded) {
    m_body->setHidden(!expanded);
    m_toggle->setIcon(
        materialIcon(expanded ? glyph::expandLess : glyph::expandMore, theme::onSurfaceVariant()));
    const QString what = text(expanded ? collapseSectionText : expandSectionText);
    m_toggle->setToolTip(what);
    m_toggle->setAccessibleName(what);
}

void InvoiceCard::showError(const std::optional<QString>& error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void InvoiceCard::setActionsEnabled(bool enabled) {
    for (QPushButton* button : m_actions)
        button->setEnabled(enabled);
}

} // namespace tolvane
