#include "gui/billing/billing_screen.h"

#include "billing/billing_category.h"
#include "billing/billing_repository.h"
#include "billing/billing_summary.h"
#include "gui/billing/billing_entry_dialog.h"
#include "gui/billing/billing_row_model.h"
#include "gui/billing/billing_texts.h"
#include "gui/billing/fitted_list.h"
#include "gui/billing/invoice_card.h"
#include "gui/billing/payment_dialog.h"
#include "gui/billing/tax_rate_dialog.h"
#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/pages/change_notices.h"
#include "gui/printing/invoice_preview_screen.h"
#include "gui/printing/print_invoice.h"
#include "gui/widgets/activating_list_view.h"
#include "gui/widgets/body_pages.h"
#include "gui/widgets/brief_notice.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/card_frame.h"
#include "gui/widgets/column_layout.h"
#include "gui/widgets/confirmation_dialog.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/progress_ring.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "money/money.h"
#include "platform/text_constant.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

QLabel* errorLabel(const QString& objectName, QWidget* parent) {
    QLabel* label = styledLabel(QString(), TextStyle::error, objectName, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

void showError(QLabel* label, const std::optional<QString>& error) {
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

QLabel* ledgerHeading(const char16_t* title, const QString& objectName, QWidget* parent) {
    QLabel* label = styledLabel(text(title), TextStyle::sectionHeading, objectName, parent);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

QString accountWord(BillingAccount account) {
    return text(account == BillingAccount::customer ? customerNoticeWord : agencyNoticeWord);
}

QString absoluteMoney(std::int64_t cents) {
    return moneyText(cents < 0 ? -cents : cents);
}

// A card holding a list and, while it is empty, the sentence in its place.
CardFrame* listCard(QWidget* list, QLabel* empty) {
    auto* card = new CardFrame;
    card->setContentsMargins(1, 1, 1, 1);
    QVBoxLayout* layout = column(card, 0);
    layout->addWidget(empty);
    layout->addWidget(list);
    return card;
}

constexpr std::array<const char16_t*, 7> figureLabels{
    customerFigureLabel, agencyFigureLabel, creditsFigureLabel,    costFigureLabel,
    revenueFigureLabel,  marginFigureLabel, outstandingFigureLabel};
constexpr std::array<const char16_t*, 7> figureNames{
    u"customerFigure", u"agencyFigure", u"creditsFigure",    u"costFigure",
    u"revenueFigure",  u"marginFigure", u"outstandingFigure"};
constexpr std::size_t outstandingFigure = 6;
constexpr int figuresOnTwoLines = 4;
constexpr int figureSpacing = 16;
constexpr int columnSpacing = 24;
constexpr int pageMargin = 24;
constexpr int figuresPadding = 16;

} // namespace

BillingScreen::BillingScreen(WorkspaceServices services, PageStack& pages, QString jobId,
                             const QString& jobNumber, QWidget* parent)
    : StackedPage(u"billingScreen"_s, text(billingTitlePrefix) + jobNumber, parent)
    , m_services(services)
    , m_pages(pages)
    , m_jobId(std::move(jobId))
    , m_jobNumber(jobNumber) {
    const auto action = [this](const char16_t* label, const QString& objectName, ButtonKind kind,
                               QWidget* parent) {
        QPushButton* button = makeButton(text(label), objectName, kind, parent);
        m_actions.push_back(button);
        return button;
    };

    auto* loading = new QWidget;
    auto* ring = new ProgressRing(loading);
    ring->setObjectName(u"loadingProgress"_s);
    column(loading, 0)->addWidget(ring, 0, Qt::AlignCenter);

    auto* main = new QWidget;
    m_loadErrorLabel = errorLabel(u"loadError"_s, main);

    // The seven figures side by side, each amount right-aligned under its name;
    // on two lines where one is too narrow.
    auto* figuresCard = new CardFrame(main);
    figuresCard->setObjectName(u"figuresCard"_s);
    figuresCard->setContentsMargins(figuresPadding, 12, figuresPadding, 12);
    m_figureGrid = new QGridLayout(figuresCard);
    m_figureGrid->setContentsMargins(0, 0, 0, 0);
    m_figureGrid->setHorizontalSpacing(figureSpacing);
    m_figureGrid->setVerticalSpacing(2);
    for (std::size_t index = 0; index < figureLabels.size(); ++index) {
        QString name = text(figureLabels[index]);
        name.chop(2); // the ": " that joins it to its amount in running text
        m_figureNames[index] = styledLabel(name, TextStyle::caption, QString(), figuresCard);
        m_figureNames[index]->setAlignment(Qt::AlignRight);
        m_figures[index] =
            styledLabel(QString(), TextStyle::body, text(figureNames[index]), figuresCard);
        m_figures[index]->setAlignment(Qt::AlignRight);
    }
    placeFigures(static_cast<int>(figureLabels.size()));
    QFont strong = m_figures[outstandingFigure]->font();
    strong.setBold(true);
    m_figures[outstandingFigure]->setFont(strong);

    QPushButton* add = action(addEntryText, u"addEntryButton"_s, ButtonKind::filled, main);
    add->setIcon(materialIcon(glyph::add, theme::onPrimary()));
    QPushButton* quickBill =
        action(quickBillText, u"quickBillButton"_s, ButtonKind::outlined, main);
    QPushButton* quickPay = action(quickPayText, u"quickPayButton"_s, ButtonKind::outlined, main);
    QPushButton* quickAgencyPay =
        action(quickAgencyPayText, u"quickAgencyPayButton"_s, ButtonKind::outlined, main);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    for (QPushButton* button : {add, quickBill, quickPay, quickAgencyPay})
        actions->addWidget(button);
    actions->addStretch(1);
    m_entryErrorLabel = errorLabel(u"entryError"_s, main);

    // Payments and invoices.
    auto* side = new QWidget;
    m_paymentErrorLabel = errorLabel(u"paymentError"_s, side);
    m_paymentModel = new BillingRowModel(this);
    m_paymentList = makeFittedList(m_paymentModel, u"paymentList"_s, nullptr);
    m_noPayments = makeEmptyState(text(noPaymentsText), u"noPaymentsLabel"_s);
    CardFrame* paymentsCard = listCard(m_paymentList, m_noPayments);
    paymentsCard->setObjectName(u"paymentsCard"_s);

    QPushButton* customerInvoice =
        action(generateCustomerInvoiceText, u"generateCustomerInvoiceButton"_s,
               ButtonKind::outlined, side);
    QPushButton* agencyInvoice = action(generateAgencyInvoiceText, u"generateAgencyInvoiceButton"_s,
                                        ButtonKind::outlined, side);
    // One above the other, so the column stays narrow enough for the entries
    // beside it.
    auto* generate = new QVBoxLayout;
    generate->setSpacing(8);
    generate->addWidget(customerInvoice, 0, Qt::AlignLeft);
    generate->addWidget(agencyInvoice, 0, Qt::AlignLeft);
    m_invoiceErrorLabel = errorLabel(u"invoiceError"_s, side);
    m_noInvoices = new CardFrame(side);
    m_noInvoices->setContentsMargins(1, 1, 1, 1);
    column(m_noInvoices, 0)->addWidget(makeEmptyState(text(noInvoicesText), u"noInvoicesLabel"_s));
    auto* cards = new QWidget(side);
    cards->setObjectName(u"invoiceCards"_s);
    m_invoiceCards = column(cards, 12);

    auto* sideLayout = column(side, 8);
    sideLayout->addWidget(ledgerHeading(paymentsHeading, u"paymentsHeading"_s, side));
    sideLayout->addWidget(m_paymentErrorLabel);
    sideLayout->addWidget(paymentsCard);
    sideLayout->addSpacing(8);
    sideLayout->addWidget(ledgerHeading(invoicesHeading, u"invoicesHeading"_s, side));
    sideLayout->addLayout(generate);
    sideLayout->addWidget(m_invoiceErrorLabel);
    sideLayout->addWidget(m_noInvoices);
    sideLayout->addWidget(cards);
    sideLayout->addStretch(1);

    // The entries, newest first.
    m_entryModel = new BillingRowModel(this);
    m_entryList = makeFittedList(m_entryModel, u"entryList"_s, nullptr);
    m_entryList->viewport()->installEventFilter(this);
    m_entryList->installEventFilter(this);
    m_noEntries = makeEmptyState(text(noEntriesText), u"noEntriesLabel"_s);
    CardFrame* entriesCard = listCard(m_entryList, m_noEntries);
    entriesCard->setObjectName(u"entriesCard"_s);
    auto* entries = new QWidget;
    auto* entriesLayout = column(entries, 8);
    entriesLayout->addWidget(ledgerHeading(entriesHeading, u"entriesHeading"_s, entries));
    entriesLayout->addWidget(entriesCard);
    entriesLayout->addStretch(1);

    m_columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columns->setSpacing(columnSpacing);
    m_columns->addWidget(side, 1);
    m_columns->addWidget(entries, 1);

    auto* mainLayout = column(main, 12);
    mainLayout->setContentsMargins(pageMargin, 8, pageMargin, pageMargin);
    mainLayout->addWidget(m_loadErrorLabel);
    mainLayout->addWidget(figuresCard);
    mainLayout->addLayout(actions);
    mainLayout->addWidget(m_entryErrorLabel);
    mainLayout->addLayout(m_columns, 1);

    // The page scrolls as one, its lists as tall as their rows.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"billingScroll"_s);
    m_scroll->setWidget(main);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    main->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);

    m_body = new QStackedWidget;
    m_body->setObjectName(u"billingBody"_s);
    m_body->insertWidget(loadingPage, loading);
    m_body->insertWidget(contentPage, m_scroll);
    setBody(m_body);

    connect(add, &QPushButton::clicked, this, [this] { openEntryDialog({}, {}); });
    connect(quickBill, &QPushButton::clicked, this,
            [this] { openEntryDialog({}, text(quickBillCategory)); });
    connect(quickPay, &QPushButton::clicked, this,
            [this] { recordPayment(BillingAccount::customer); });
    connect(quickAgencyPay, &QPushButton::clicked, this,
            [this] { recordPayment(BillingAccount::agency); });
    connect(customerInvoice, &QPushButton::clicked, this,
            [this] { generateInvoice(BillingAccount::customer); });
    connect(agencyInvoice, &QPushButton::clicked, this,
            [this] { generateInvoice(BillingAccount::agency); });
    connect(m_entryList, &ActivatingListView::rowActivated, this,
            [this](const QModelIndex& index) { entryActivated(index.row()); });

    // Another desk's entries, invoices and payments for the job show here.
    new ChangeFollower(
        this, m_services.changeNotices, {ChangeArea::billing},
        [this] { return !m_working && m_busyInvoices.isEmpty(); }, [this] { load(); });

    showLedger();
    showState();
    load();
}

bool BillingScreen::eventFilter(QObject* watched, QEvent* event) {
    if (m_scroll && watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Resize)
            arrange();
        return StackedPage::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress)
        m_pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
    else if (event->type() == QEvent::KeyPress) {
        m_pressAt.reset();
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete on a free entry asks to delete it, as its mark does.
        if (watched == m_entryList && key->key() == Qt::Key_Delete &&
            m_entryList->currentIndex().isValid() && !m_working) {
            const BillingEntry& entry =
                m_ledger.entries.at(static_cast<std::size_t>(m_entryList->currentIndex().row()));
            if (!entryLocked(entry))
                confirmDeleteEntry(entry);
            return true;
        }
    }
    return StackedPage::eventFilter(watched, event);
}

bool BillingScreen::pressedOnMark(const ActivatingListView* list, int row) const {
    return m_pressAt &&
           ListRowDelegate::trailingMarkRect(list->visualRect(list->model()->index(row, 0)))
               .contains(*m_pressAt);
}

void BillingScreen::load() {
    const int number = ++m_loadCounter;
    deliver(
        this,
        m_services.executor.run([&repository = m_services.billing, jobId = m_jobId]() -> Ledger {
            Ledger ledger;
            ledger.entries = repository.listBillingEntries(jobId);
            ledger.invoices = repository.listInvoices(jobId);
            ledger.payments = repository.listPaymentsForJob(jobId);
            return ledger;
        }),
        [this, number](Ledger ledger) {
            if (number != m_loadCounter)
                return;
            m_ledger = std::move(ledger);
            m_loading = false;
            m_loadError.reset();
            showLedger();
            showState();
        },
        [this, number] {
            // What was shown stays.
            if (number != m_loadCounter)
                return;
            m_loading = false;
            m_loadError = text(billingNotLoadedMessage);
            showState();
        });
}

template <typename T, typename OnValue>
void BillingScreen::runWork(QFuture<T> work, OnValue onValue,
                            std::function<void(const QString&)> onFailure) {
    m_working = true;
    showState();
    deliver(
        this, std::move(work),
        [this, onValue = std::move(onValue)](auto&&... value) mutable {
            m_working = false;
            onValue(std::forward<decltype(value)>(value)...);
            showState();
        },
        [this, onFailure = std::move(onFailure)](std::exception_ptr failure) {
            m_working = false;
            onFailure(failureText(failure));
            showState();
        });
}

void BillingScreen::openEntryDialog(const std::optional<BillingEntry>& existing,
                                    const std::optional<QString>& initialCategory) {
    if (m_working)
        return;
    auto* dialog =
        new BillingEntryDialog(m_jobId, existing, initialCategory, m_services.clock, this);
    // The dialog stays open until the write is done, so a refused write keeps
    // what was typed.
    dialog->keepOpenWhileWriting();
    const std::optional<Instant> updatedAtAsRead =
        existing ? std::optional(existing->updatedAt) : std::nullopt;
    connect(dialog, &BillingEntryDialog::entryChosen, this,
            [this, updatedAtAsRead, dialog = QPointer(dialog)](const BillingEntry& entry) {
                saveEntry(entry, updatedAtAsRead, dialog);
            });
    dialog->open();
}

void BillingScreen::saveEntry(const BillingEntry& entry, std::optional<Instant> updatedAtAsRead,
                              QPointer<BillingEntryDialog> dialog) {
    runWork(
        m_services.executor.run([&repository = m_services.billing, entry, updatedAtAsRead] {
            repository.saveBillingEntry(entry, updatedAtAsRead);
        }),
        [this, entry, dialog] {
            if (dialog)
                dialog->writeFinished(std::nullopt);
            m_entryError.reset();
            load();
            if (isPaymentCategory(entry.category))
                BriefNotice::post(this, accountWord(entry.account) + text(paymentRecordedInfix) +
                                            absoluteMoney(entry.amountCents) + u'.');
        },
        [this, dialog](const QString& failure) {
            m_entryError = failure;
            if (dialog)
                dialog->writeFinished(failure);
        });
}

void BillingScreen::confirmDeleteEntry(const BillingEntry& entry) {
    auto* confirmation = new ConfirmationDialog(
        text(deleteEntryTitle),
        entry.category + u' ' + moneyText(entry.amountCents) + text(deleteEntrySuffix),
        text(keepEntryText), text(deleteEntryConfirmText), ConfirmationDialog::Tone::error, this);
    // Deletes the entry as listed: one another desk wrote or deleted since is
    // refused.
    connect(confirmation, &QDialog::accepted, this,
            [this, entryId = entry.entryId, updatedAtAsRead = entry.updatedAt] {
                runWork(
                    m_services.executor.run(
                        [&repository = m_services.billing, entryId, updatedAtAsRead] {
                            repository.deleteBillingEntry(entryId, updatedAtAsRead);
                        }),
                    [this] {
                        m_entryError.reset();
                        load();
                    },
                    [this](const QString& failure) { m_entryError = failure; });
            });
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    confirmation->open();
}

void BillingScreen::entryActivated(int row) {
    if (m_working || row < 0 || row >= static_cast<int>(m_ledger.entries.size()))
        return;
    const BillingEntry entry = m_ledger.entries[static_cast<std::size_t>(row)];
    if (entryLocked(entry))
        return;
    if (pressedOnMark(m_entryList, row))
        confirmDeleteEntry(entry);
    else
        openEntryDialog(entry, std::nullopt);
}

void BillingScreen::recordPayment(BillingAccount account) {
    if (m_working)
        return;
    auto* dialog = new PaymentDialog(account, this);
    connect(dialog, &PaymentDialog::paymentChosen, this,
            [this, account](std::int64_t amountCents, const QString& reference) {
                runWork(
                    m_services.executor.run([&repository = m_services.billing, account, amountCents,
                                             jobId = m_jobId, reference] {
                        return repository.postPayment(account, amountCents, jobId, reference);
                    }),
                    [this](const AccountPayment& payment) {
                        m_paymentError.reset();
                        load();
                        BriefNotice::post(
                            this, accountWord(payment.account) + text(paymentRecordedInfix) +
                                      moneyText(payment.amountCents) + text(paymentAppliedInfix) +
                                      moneyText(payment.appliedCents()) +
                                      text(paymentUnappliedInfix) +
                                      moneyText(payment.unappliedCents) + u'.');
                    },
                    [this](const QString& failure) { m_paymentError = failure; });
            });
    dialog->open();
}

void BillingScreen::confirmVoidPayment(const AccountPayment& payment) {
    if (m_working)
        return;
    auto* confirmation = new ConfirmationDialog(
        text(voidPaymentTitle), text(voidPaymentExplanation), text(keepPaymentText),
        text(voidPaymentText), ConfirmationDialog::Tone::error, this);
    connect(confirmation, &QDialog::accepted, this, [this, paymentId = payment.paymentId] {
        runWork(
            m_services.executor.run([&repository = m_services.billing, paymentId] {
                repository.voidPayment(paymentId);
            }),
            [this] {
                m_paymentError.reset();
                load();
            },
            [this](const QString& failure) { m_paymentError = failure; });
    });
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    confirmation->open();
}

void BillingScreen::generateInvoice(BillingAccount account) {
    if (m_working)
        return;
    // The rate is asked every time, starting from the stored default, so a
    // generation never taxes at a rate nobody saw.
    runWork(
        m_services.executor.run([&repository = m_services.billing] {
            return repository.getDefaultSalesTaxRateBasisPoints();
        }),
        [this, account](std::optional<std::int64_t> stored) {
            auto* dialog = new TaxRateDialog(account, stored.value_or(0), this);
            connect(dialog, &TaxRateDialog::rateChosen, this,
                    [this, account](std::int64_t rate) { createInvoice(account, rate); });
            dialog->open();
        },
        [this](const QString& failure) { m_invoiceError = failure; });
}

void BillingScreen::createInvoice(BillingAccount account, std::int64_t rateBasisPoints) {
    runWork(
        m_services.executor.run(
            [&repository = m_services.billing, account, jobId = m_jobId, rateBasisPoints] {
                return repository.createInvoice(account, jobId, rateBasisPoints);
            }),
        [this](const JobInvoice& invoice) {
            m_invoiceError.reset();
            load();
            BriefNotice::post(this, text(invoiceNoticePrefix) +
                                        invoice.invoiceNumber.value_or(QString()) +
                                        text(invoiceGeneratedSuffix));
        },
        [this](const QString& failure) { m_invoiceError = failure; });
}

void BillingScreen::issueDraft(const QString& invoiceId) {
    if (m_working || m_busyInvoices.contains(invoiceId))
        return;
    m_busyInvoices.insert(invoiceId);
    showState();
    auto* confirmation = new ConfirmationDialog(
        text(issueInvoiceTitle), text(issueInvoiceExplanation), text(keepDraftText),
        text(issueInvoiceText), ConfirmationDialog::Tone::normal, this);
    confirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmation, &QDialog::rejected, this, [this, invoiceId] {
        m_busyInvoices.remove(invoiceId);
        showState();
    });
    connect(confirmation, &QDialog::accepted, this, [this, invoiceId] {
        runWork(
            m_services.executor.run([&repository = m_services.billing, invoiceId] {
                return repository.issueInvoice(invoiceId);
            }),
            [this, invoiceId](const JobInvoice& issued) {
                m_busyInvoices.remove(invoiceId);
                setInvoiceError(invoiceId, std::nullopt);
                load();
                BriefNotice::post(this, text(invoiceNoticePrefix) +
                                            issued.invoiceNumber.value_or(QString()) +
                                            text(invoiceIssuedSuffix));
            },
            [this, invoiceId](const QString& failure) {
                m_busyInvoices.remove(invoiceId);
                setInvoiceError(invoiceId, failure);
                load();
            });
    });
    confirmation->open();
}

void BillingScreen::deleteDraft(const QString& invoiceId) {
    if (m_working || m_busyInvoices.contains(invoiceId))
        return;
    m_busyInvoices.insert(invoiceId);
    runWork(
        m_services.executor.run([&repository = m_services.billing, invoiceId] {
            repository.deleteInvoiceDraft(invoiceId);
        }),
        [this, invoiceId] {
            m_busyInvoices.remove(invoiceId);
            setInvoiceError(invoiceId, std::nullopt);
            load();
        },
        [this, invoiceId](const QString& failure) {
            m_busyInvoices.remove(invoiceId);
            setInvoiceError(invoiceId, failure);
        });
}

void BillingScreen::viewInvoice(const JobInvoice& invoice) {
    m_pages.push(new InvoicePreviewScreen(m_services.printing, invoice, m_jobNumber));
}

void BillingScreen::printInvoice(const JobInvoice& invoice) {
    const QString invoiceId = invoice.invoiceId;
    setInvoiceError(invoiceId, std::nullopt);
    showState();
    tolvane::printInvoice(
        m_services.printing, this, invoice, m_jobNumber,
        [this, invoiceId](const PrintOutcome& outcome) { showPrintOutcome(invoiceId, outcome); });
}

void BillingScreen::showPrintOutcome(const QString& invoiceId, const PrintOutcome& outcome) {
    switch (outcome.kind) {
    case PrintOutcome::printed:
        setInvoiceError(invoiceId, std::nullopt);
        break;
    case PrintOutcome::canceled:
        setInvoiceError(invoiceId, text(invoicePrintCanceledMessage));
        break;
    case PrintOutcome::failed:
        setInvoiceError(invoiceId, text(invoicePrintFailedPrefix) + outcome.failureText);
        break;
    }
    showState();
}

void BillingScreen::setInvoiceError(const QString& invoiceId, const std::optional<QString>& error) {
    if (!error) {
        m_invoiceErrors.remove(invoiceId);
        return;
    }
    m_invoiceErrors.insert(invoiceId, *error);
    // The error shows inside the card, so the card opens to show it.
    m_expandedInvoices.insert(invoiceId);
}

bool BillingScreen::onIssuedInvoice(const BillingEntry& entry) const {
    return std::any_of(m_ledger.invoices.begin(), m_ledger.invoices.end(),
                       [&](const JobInvoice& invoice) {
                           return invoice.state == InvoiceState::issued &&
                                  std::any_of(invoice.lines.begin(), invoice.lines.end(),
                                              [&](const InvoiceLine& line) {
                                                  return line.sourceEntryId == entry.entryId;
                                              });
                       });
}

bool BillingScreen::entryLocked(const BillingEntry& entry) const {
    return isGeneratedEntryId(entry.entryId) || onIssuedInvoice(entry);
}

void BillingScreen::showState() {
    m_body->setCurrentIndex(m_loading ? loadingPage : contentPage);
    setBackEnabled(!m_working);
    for (QPushButton* button : m_actions)
        button->setEnabled(!m_working);
    m_entryList->setEnabled(!m_working);
    m_paymentList->setEnabled(!m_working);
    showError(m_loadErrorLabel, m_loadError);
    showError(m_entryErrorLabel, m_entryError);
    showError(m_paymentErrorLabel, m_paymentError);
    showError(m_invoiceErrorLabel, m_invoiceError);
    for (InvoiceCard* card : m_cards) {
        const QString& id = card->invoice().invoiceId;
        card->setExpanded(m_expandedInvoices.contains(id));
        card->showError(m_invoiceErrors.contains(id) ? std::optional(m_invoiceErrors.value(id))
                                                     : std::nullopt);
        card->setActionsEnabled(!m_working && !m_busyInvoices.contains(id));
    }
}

void BillingScreen::showLedger() {
    showFigures();

    std::vector<BillingRow> payments;
    for (const AccountPayment& payment : m_ledger.payments)
        payments.push_back(paymentRow(payment));
    m_paymentModel->setRows(std::move(payments));
    for (std::size_t row = 0; row < m_ledger.payments.size(); ++row)
        if (m_ledger.payments[row].state == AccountPaymentState::posted)
            m_paymentList->setIndexWidget(m_paymentModel->index(static_cast<int>(row)),
                                          voidMark(m_ledger.payments[row].paymentId));
    m_noPayments->setVisible(m_ledger.payments.empty());
    m_paymentList->setVisible(!m_ledger.payments.empty());

    std::vector<BillingRow> entries;
    for (const BillingEntry& entry : m_ledger.entries)
        entries.push_back(entryRow(entry, entryLocked(entry), onIssuedInvoice(entry)));
    m_entryModel->setRows(std::move(entries));
    m_noEntries->setVisible(m_ledger.entries.empty());
    m_entryList->setVisible(!m_ledger.entries.empty());

    // Cards are made afresh for the invoices read; what is open stays open.
    for (InvoiceCard* card : m_cards)
        delete card;
    m_cards.clear();
    m_noInvoices->setVisible(m_ledger.invoices.empty());
    for (const JobInvoice& invoice : m_ledger.invoices) {
        const QString id = invoice.invoiceId;
        auto* card = new InvoiceCard(invoice, m_expandedInvoices.contains(id));
        connect(card, &InvoiceCard::expandedChanged, this, [this, id](bool expanded) {
            if (expanded)
                m_expandedInvoices.insert(id);
            else
                m_expandedInvoices.remove(id);
        });
        connect(card, &InvoiceCard::issueRequested, this, [this, id] { issueDraft(id); });
        connect(card, &InvoiceCard::deleteRequested, this, [this, id] { deleteDraft(id); });
        connect(card, &InvoiceCard::viewRequested, this,
                [this, card] { viewInvoice(card->invoice()); });
        connect(card, &InvoiceCard::printRequested, this,
                [this, card] { printInvoice(card->invoice()); });
        m_invoiceCards->addWidget(card);
        m_cards.push_back(card);
    }
    arrange();
}

QToolButton* BillingScreen::voidMark(const QString& paymentId) {
    auto* mark = new QToolButton;
    mark->setObjectName(u"voidPaymentButton"_s);
    mark->setAutoRaise(true);
    mark->setIcon(materialIcon(glyph::block, theme::onSurfaceVariant()));
    mark->setIconSize(QSize(24, 24));
    mark->setCursor(Qt::PointingHandCursor);
    mark->setToolTip(text(voidPaymentText));
    mark->setAccessibleName(text(voidPaymentText));
    connect(mark, &QToolButton::clicked, this, [this, paymentId] {
        const auto payment =
            std::find_if(m_ledger.payments.begin(), m_ledger.payments.end(),
                         [&](const AccountPayment& each) { return each.paymentId == paymentId; });
        if (payment != m_ledger.payments.end())
            confirmVoidPayment(*payment);
    });
    return mark;
}

void BillingScreen::arrange() {
    const int width = m_scroll->viewport()->width() - 2 * pageMargin;
    placeFigures(width >= figuresWidth(static_cast<int>(m_figures.size()))
                     ? static_cast<int>(m_figures.size())
                     : figuresOnTwoLines);
    // Side by side only while both columns show their rows whole.
    QWidget* side = m_columns->itemAt(0)->widget();
    QWidget* entries = m_columns->itemAt(1)->widget();
    const int sideWidth =
        std::max(side->minimumSizeHint().width(), m_paymentList->fullRowWidth() + 2);
    const int entriesWidth = m_entryList->fullRowWidth() + 2;
    const bool sideBySide = width >= sideWidth + columnSpacing + entriesWidth;
    side->setMinimumWidth(sideBySide ? sideWidth : 0);
    entries->setMinimumWidth(sideBySide ? entriesWidth : 0);
    m_columns->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

int BillingScreen::figuresWidth(int perLine) const {
    int width = 0;
    for (int first = 0; first < perLine; ++first) {
        int widest = 0;
        for (int index = first; index < static_cast<int>(m_figures.size()); index += perLine)
            widest =
                std::max({widest, m_figures[static_cast<std::size_t>(index)]->sizeHint().width(),
                          m_figureNames[static_cast<std::size_t>(index)]->sizeHint().width()});
        width += widest;
    }
    return width + (perLine - 1) * figureSpacing + 2 * figuresPadding;
}

void BillingScreen::placeFigures(int perLine) {
    if (perLine == m_figuresPerLine)
        return;
    m_figuresPerLine = perLine;
    for (std::size_t index = 0; index < m_figures.size(); ++index) {
        m_figureGrid->removeWidget(m_figureNames[index]);
        m_figureGrid->removeWidget(m_figures[index]);
    }
    for (int column = 0; column < m_figureGrid->columnCount(); ++column)
        m_figureGrid->setColumnStretch(column, 0);
    for (std::size_t index = 0; index < m_figures.size(); ++index) {
        const int at = static_cast<int>(index);
        const int line = 2 * (at / perLine);
        m_figureGrid->addWidget(m_figureNames[index], line, at % perLine);
        m_figureGrid->addWidget(m_figures[index], line + 1, at % perLine);
    }
    for (int column = 0; column < perLine; ++column)
        m_figureGrid->setColumnStretch(column, 1);
}

void BillingScreen::showFigures() {
    std::array<std::int64_t, 7> cents{};
    try {
        const BillingSummary summary = BillingSummary::fromEntries(m_ledger.entries);
        cents = {summary.customerCents,     summary.agencyCents,  summary.creditCents,
                 summary.costCents,         summary.revenueCents, summary.marginCents(),
                 summary.outstandingCents()};
    } catch (const std::exception&) {
        // Sums beyond cents that can be counted: the figures say so instead.
        for (QLabel* figure : m_figures)
            figure->setText(text(moneyOverflowSentence));
        return;
    }
    for (std::size_t index = 0; index < m_figures.size(); ++index) {
        const QString money = moneyText(cents[index]);
        m_figures[index]->setText(money);
        m_figures[index]->setAccessibleName(text(figureLabels[index]) + money);
        QPalette palette = m_figures[index]->palette();
        palette.setColor(QPalette::WindowText,
                         cents[index] < 0 ? theme::error() : theme::onSurface());
        m_figures[index]->setPalette(palette);
    }
}

} // namespace tolvane
