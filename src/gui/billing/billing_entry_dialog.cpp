#include "gui/billing/billing_entry_dialog.h"

#include "billing/billing_category.h"
#include "gui/billing/billing_texts.h"
#include "gui/scheduling/date_picker_dialog.h"
#include "gui/scheduling/history_dates.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_area.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/text_style.h"
#include "money/money.h"
#include "platform/text_constant.h"
#include "storage/calendar_date.h"
#include "storage/identifier.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int entryDialogWidth = 480;
// The fewest pixels of fields shown on a very short screen.
constexpr int minimumFieldsHeight = 240;
// What a window system's title bar and frame take beside the dialog.
constexpr int windowFrameAllowance = 48;

QString unsignedAmountText(std::int64_t cents) {
    return contractMoneyText(cents < 0 ? -cents : cents);
}

// The typed amount as unsigned cents; none when it is not an amount.
std::optional<std::int64_t> typedCents(const QString& typed) {
    const std::optional<std::int64_t> cents = parseMoneyCents(typed.trimmed());
    if (!cents)
        return std::nullopt;
    return *cents < 0 ? -*cents : *cents;
}

} // namespace

BillingEntryDialog::BillingEntryDialog(QString jobId, std::optional<BillingEntry> existing,
                                       const std::optional<QString>& initialCategory,
                                       const Clock& clock, QWidget* parent)
    : QDialog(parent)
    , m_jobId(std::move(jobId))
    , m_existing(std::move(existing))
    , m_clock(clock)
    , m_date(m_existing ? m_existing->entryDate : localCalendarDate(clock.now())) {
    setObjectName(u"billingEntryDialog"_s);
    const QString title = text(m_existing ? editBillingEntryTitle : addBillingEntryTitle);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);

    const QString category = m_existing        ? m_existing->category
                             : initialCategory ? *initialCategory
                                               : editableBillingCategories().front();
    const BillingAccount account =
        m_existing ? m_existing->account
                   : billingCategoryAccount(category).value_or(BillingAccount::customer);

    auto* fields = new QWidget;
    m_category = new OutlinedDropDown(u"categoryDropDown"_s, text(categoryLabel), fields);
    // An older entry keeps a category that is no longer offered: changing it
    // silently would change its account and sign on save.
    if (!editableBillingCategories().contains(category))
        m_category->addItem(category, category);
    for (const QString& offered : editableBillingCategories())
        m_category->addItem(offered, offered);
    m_category->setCurrentValue(category);

    m_account = new OutlinedDropDown(u"accountDropDown"_s, text(accountLabel), fields);
    for (const BillingAccount choice : {BillingAccount::customer, BillingAccount::agency})
        m_account->addItem(billingAccountName(choice), billingAccountName(choice));
    m_account->setCurrentValue(billingAccountName(account));

    m_amount = new OutlinedTextField(u"amountField"_s, text(amountLabel), fields);
    m_cost = new OutlinedTextField(u"costField"_s, text(costLabel), fields);
    m_description = new OutlinedTextArea(u"descriptionField"_s, text(descriptionLabel), 2, fields);
    m_reference = new OutlinedTextField(u"referenceField"_s, text(referenceLabel), fields);
    m_taxable = new QCheckBox(text(taxableLabel), fields);
    m_taxable->setObjectName(u"taxableCheck"_s);
    if (m_existing) {
        m_amount->setText(unsignedAmountText(m_existing->amountCents));
        if (m_existing->costCents != 0)
            m_cost->setText(unsignedAmountText(m_existing->costCents));
        m_description->setText(m_existing->description);
        m_reference->setText(m_existing->reference);
        m_taxable->setChecked(m_existing->taxable);
    }

    auto* dateLabel =
        styledLabel(text(entryDateLabel), TextStyle::secondary, u"entryDateLabel"_s, fields);
    m_dateButton = makeButton(QString(), u"entryDateButton"_s, ButtonKind::outlined, fields);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(m_dateButton);
    dateRow->addStretch(1);

    // Under the fields, beside the buttons, so it shows however far they scroll.
    m_error = styledLabel(QString(), TextStyle::error, u"dialogError"_s, this);
    m_error->setWordWrap(true);
    m_error->hide();

    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 8, 8, 0);
    column->setSpacing(16);
    for (QWidget* field : std::initializer_list<QWidget*>{m_category, m_account, m_amount, m_cost,
                                                          m_description, m_reference, m_taxable})
        column->addWidget(field);
    column->addLayout(dateRow);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"entryFields"_s);
    scroll->setWidget(fields);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int fieldsHeight = fields->sizeHint().height();
    scroll->setMaximumHeight(fieldsHeight);

    auto* cancel = makeButton(text(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    m_saveButton = makeButton(text(saveText), u"saveButton"_s, ButtonKind::filled, this);
    layOutDialog(this, title, {scroll, m_error}, {cancel, m_saveButton});
    // Every field shows at once where the screen has room; only a shorter
    // screen makes them scroll.
    const int around = sizeHint().height() - scroll->sizeHint().height();
    const int room = screen()->availableGeometry().height() - around - windowFrameAllowance;
    scroll->setMinimumHeight(
        std::clamp(room, std::min(minimumFieldsHeight, fieldsHeight), fieldsHeight));
    setFixedWidth(entryDialogWidth);
    setFirstField(this, m_amount);

    chooseCategory(category);
    m_account->setCurrentValue(billingAccountName(account));
    showDate();

    connect(m_category, &OutlinedDropDown::chosen, this,
            [this](const QVariant& chosen) { chooseCategory(chosen.toString()); });
    connect(m_dateButton, &QPushButton::clicked, this, &BillingEntryDialog::pickDate);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this, &BillingEntryDialog::save);
    connect(m_amount, &OutlinedTextField::submitted, this, &BillingEntryDialog::save);
    connect(m_cost, &OutlinedTextField::submitted, this, &BillingEntryDialog::save);
    connect(m_reference, &OutlinedTextField::submitted, this, &BillingEntryDialog::save);
    connect(m_description, &OutlinedTextArea::submitted, this, &BillingEntryDialog::save);
}

void BillingEntryDialog::chooseCategory(const QString& category) {
    const std::optional<BillingAccount> fixed = billingCategoryAccount(category);
    if (fixed)
        m_account->setCurrentValue(billingAccountName(*fixed));
    m_account->setEnabled(!fixed);
    const bool payment = isPaymentCategory(category);
    if (payment)
        m_taxable->setChecked(false);
    m_taxable->setEnabled(!payment);
}

void BillingEntryDialog::pickDate() {
    auto* picker = new DatePickerDialog(text(entryDateHelp), m_date, this);
    connect(picker, &DatePickerDialog::dateChosen, this, [this](QDate day) {
        m_date = day;
        showDate();
    });
    picker->open();
}

void BillingEntryDialog::showDate() {
    m_dateButton->setText(numericDateText(m_date));
}

void BillingEntryDialog::showError(const QString& message) {
    m_error->setText(message);
    m_error->show();
}

void BillingEntryDialog::keepOpenWhileWriting() {
    m_keepOpenWhileWriting = true;
}

void BillingEntryDialog::writeFinished(const std::optional<QString>& failure) {
    m_writing = false;
    m_saveButton->setEnabled(true);
    if (!failure) {
        accept();
        return;
    }
    showError(*failure);
}

void BillingEntryDialog::save() {
    if (m_writing)
        return;
    const QString category = m_category->currentValue().toString();
    const std::optional<std::int64_t> amount = typedCents(m_amount->text());
    const QString typedCost = m_cost->text().trimmed();
    const std::optional<std::int64_t> cost =
        typedCost.isEmpty() ? std::optional<std::int64_t>(0) : typedCents(typedCost);
    if (!amount || *amount == 0 || !cost) {
        showError(text(invalidAmountMessage));
        return;
    }
    const QString description = m_description->text().trimmed();
    const QString reference = m_reference->text().trimmed();
    if (requiresBillingExplanation(category) && description.isEmpty() && reference.isEmpty()) {
        showError(text(explanationRequiredMessage));
        return;
    }
    const Instant now = m_clock.now();
    const BillingEntry entry{
        .entryId = m_existing ? m_existing->entryId : newIdentifier(),
        .jobId = m_jobId,
        .entryDate = m_date,
        .account = billingCategoryAccount(category).value_or(
            billingAccountFromName(m_account->currentValue().toString())),
        .category = category,
        .description = description,
        .amountCents = isBillingCredit(category) ? -*amount : *amount,
        .costCents = *cost,
        .reference = reference,
        .taxable = m_taxable->isChecked() && !isPaymentCategory(category),
        .createdAt = m_existing ? m_existing->createdAt : now,
        .updatedAt = now,
    };
    if (m_keepOpenWhileWriting) {
        m_writing = true;
        m_saveButton->setEnabled(false);
        m_error->hide();
    }
    emit entryChosen(entry);
    if (!m_keepOpenWhileWriting)
        accept();
}

} // namespace tolvane
