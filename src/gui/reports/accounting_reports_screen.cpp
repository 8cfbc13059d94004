#include "gui/reports/accounting_reports_screen.h"

#include "billing/billing_repository.h"
#include "documents/document_texts.h"
#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/pages/change_notices.h"
#include "gui/pages/page_stack.h"
#include "gui/printing/accounting_report_preview_screen.h"
#include "gui/reports/amount_list_view.h"
#include "gui/reports/amount_row_delegate.h"
#include "gui/reports/report_csv.h"
#include "gui/reports/report_row_models.h"
#include "gui/reports/report_texts.h"
#include "gui/reports/total_cards_row.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/card_frame.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/divider.h"
#include "gui/widgets/empty_state.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/narrow_stacking.h"
#include "gui/widgets/outlined_date_edit.h"
#include "gui/widgets/summary_card.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "money/money.h"
#include "platform/text_constant.h"
#include "storage/calendar_date.h"
#include "storage/instant.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <initializer_list>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

using Totals = std::array<std::int64_t, 6>;

struct LoadedReport {
    std::shared_ptr<const AccountingReportSnapshot> report;
    // The checked sums, made on the worker: an overflow is a failed load.
    Totals totals;
};

struct TotalCard {
    const char16_t* label;
    const char16_t* objectName;
    char32_t icon;
};

// The document's box labels are the cards' labels.
constexpr std::array<TotalCard, 6> totalCards{{
    {reportReceivablesBox, u"receivablesTotalCard", glyph::receipt},
    {reportPostedBox, u"postedPaymentsTotalCard", glyph::payment},
    {reportUnappliedBox, u"unappliedCreditTotalCard", glyph::wallet},
    {reportRevenueBox, u"revenueTotalCard", glyph::trendingUp},
    {reportCostBox, u"costTotalCard", glyph::trendingDown},
    {reportMarginBox, u"marginTotalCard", glyph::assessment},
}};

// The rows the job list shows at least, as it takes the rest of the screen.
constexpr int jobListSmallestRows = 3;
constexpr int headerSpacing = 12;
constexpr int columnMargin = 24;

CardFrame* framed(const std::initializer_list<QWidget*>& widgets, QWidget* parent) {
    auto* card = new CardFrame(parent);
    card->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(1, 1, 1, 1);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return card;
}

LoadedReport loadedReport(AccountingReportSnapshot snapshot) {
    auto report = std::make_shared<const AccountingReportSnapshot>(std::move(snapshot));
    const Totals totals{report->receivableCents(), report->postedCents, report->unappliedCents,
                        report->revenueCents(),    report->costCents(), report->marginCents()};
    return {std::move(report), totals};
}

} // namespace

AccountingReportsScreen::AccountingReportsScreen(WorkspaceServices services, PageStack& pages,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_pages(pages) {
    setObjectName(u"accountingReportsScreen"_s);
    auto* column = new QWidget;

    const QDate today = localCalendarDate(m_services.clock.now());
    m_date = new OutlinedDateEdit(u"reportDateField"_s, text(reportDateLabel), column);
    m_date->setMaximumDate(today);
    m_date->setDate(today);

    m_refresh = makeButton(text(refreshText), u"refreshButton"_s, ButtonKind::outlined, column);
    m_refresh->setIcon(materialIcon(glyph::refresh, theme::primary()));
    m_print = makeButton(text(printReportText), u"printReportButton"_s, ButtonKind::filled, column);
    m_print->setIcon(materialIcon(glyph::print, theme::onPrimary()));
    auto* headingText = new QVBoxLayout;
    headingText->setSpacing(4);
    QLabel* heading =
        styledLabel(text(reportsHeading), TextStyle::headline, u"reportsHeading"_s, column);
    headingText->addWidget(heading);
    auto* line = styledLabel(text(reportsLine), TextStyle::secondary, u"reportsLine"_s, column);
    line->setWordWrap(true);
    headingText->addWidget(line);
    m_export = new CsvExportButton(
        m_services, [this] { return accountingReportCsvExport(m_report); }, column);
    m_export->showIconOnlyBelow(this, 1000);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(headerSpacing);
    for (QWidget* action : std::initializer_list<QWidget*>{m_date, m_export, m_refresh, m_print})
        actions->addWidget(action, 0, Qt::AlignTop);
    actions->addStretch(1);
    // The actions go under the heading where they do not fit beside it.
    auto* header = new QBoxLayout(QBoxLayout::LeftToRight);
    header->setSpacing(headerSpacing);
    header->addLayout(headingText, 1);
    header->addLayout(actions);
    stackWhenNarrow(this, header,
                    2 * columnMargin + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                        heading->sizeHint().width() + headerSpacing + actions->sizeHint().width());

    m_progress = new QProgressBar(column);
    m_progress->setObjectName(u"reportsProgress"_s);
    m_progress->setAccessibleName(text(loadingReportsLabel));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);

    m_errorCard = new CardFrame(column);
    m_errorCard->setObjectName(u"reportsErrorCard"_s);
    m_errorCard->setColors(theme::errorContainer(), theme::errorContainer());
    m_errorCard->setContentsMargins(16, 12, 12, 12);
    auto* errorIcon = new QLabel(m_errorCard);
    errorIcon->setPixmap(materialIcon(glyph::error, theme::error()).pixmap(QSize(24, 24)));
    m_errorText = styledLabel(QString(), TextStyle::body, u"reportsErrorText"_s, m_errorCard);
    m_errorText->setWordWrap(true);
    m_retry = makeButton(text(retryText), u"retryButton"_s, ButtonKind::text, m_errorCard);
    m_retry->setIcon(materialIcon(glyph::refresh, theme::primary()));
    auto* errorRow = new QHBoxLayout(m_errorCard);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(12);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(m_errorText, 1);
    errorRow->addWidget(m_retry, 0, Qt::AlignVCenter);

    m_content = new QWidget(column);
    m_content->setObjectName(u"reportContent"_s);
    auto* cards = new TotalCardsRow(m_content);
    for (std::size_t index = 0; index < totalCards.size(); ++index) {
        m_totals[index] = new SummaryCard(QString::fromUtf16(totalCards[index].objectName),
                                          totalCards[index].icon, text(totalCards[index].label));
        m_totals[index]->setMainLineBold(true);
        cards->addCard(m_totals[index]);
    }
    m_receivableRows = new ReceivableRowModel(this);
    m_receivables = makeAmountListView(m_receivableRows, u"receivableList"_s, m_content);
    // Every open invoice shows, in the page's own scroll.
    m_receivables->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_noReceivables = makeEmptyState(text(reportNoReceivables), u"noReceivablesLabel"_s);
    m_jobRows = new JobBalanceRowModel(this);
    m_jobs = makeAmountListView(m_jobRows, u"jobBalanceList"_s, m_content);
    m_jobs->setMinimumHeight(jobListSmallestRows * AmountRowDelegate::rowHeight(m_jobs->font()));
    auto* receivablesCard = framed({m_noReceivables, m_receivables}, m_content);
    receivablesCard->setObjectName(u"receivableCard"_s);
    auto* jobsCard = framed({m_jobs}, m_content);
    jobsCard->setObjectName(u"jobBalanceCard"_s);

    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(cards);
    contentLayout->addSpacing(4);
    contentLayout->addWidget(divider(m_content));
    contentLayout->addWidget(styledLabel(text(reportReceivablesTitle), TextStyle::title,
                                         u"receivablesTitle"_s, m_content));
    contentLayout->addWidget(receivablesCard);
    contentLayout->addSpacing(4);
    contentLayout->addWidget(divider(m_content));
    contentLayout->addWidget(
        styledLabel(text(reportJobsTitle), TextStyle::title, u"jobsTitle"_s, m_content));
    contentLayout->addWidget(jobsCard, 1);

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(columnMargin, 20, columnMargin, columnMargin);
    columnLayout->setSpacing(12);
    columnLayout->addLayout(header);
    columnLayout->addWidget(m_progress);
    columnLayout->addWidget(m_errorCard);
    columnLayout->addWidget(m_content, 1);
    columnLayout->addStretch(0);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"reportsScrollArea"_s);
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_date, &OutlinedDateEdit::chosen, this, &AccountingReportsScreen::load);
    connect(m_refresh, &QPushButton::clicked, this, &AccountingReportsScreen::load);
    connect(m_retry, &QPushButton::clicked, this, &AccountingReportsScreen::load);
    connect(m_print, &QPushButton::clicked, this, &AccountingReportsScreen::printReport);
    // Another desk's billing, or a job or customer renamed, shows in the report.
    new ChangeFollower(
        this, m_services.changeNotices, {ChangeArea::billing, ChangeArea::jobs},
        [this] { return !m_loading; }, [this] { load(); });
    load();
}

void AccountingReportsScreen::load() {
    m_loading = true;
    m_message.reset();
    showState();
    const Instant now = m_services.clock.now();
    const QDate today = localCalendarDate(now);
    // A screen left open over midnight offers the new day too.
    m_date->setMaximumDate(today);
    const QDate day = m_date->date();
    deliver(
        this, m_services.executor.run([&repository = m_services.billing, now, today, day] {
            return loadedReport(day == today ? repository.loadAccountingReport(now)
                                             : repository.loadAccountingReportAsOf(day));
        }),
        [this](LoadedReport loaded) {
            // Read again (after another desk's change, say): the job row the
            // user was on and the list's scroll stay.
            const auto jobOf = [this](int row) {
                return m_report->jobs.at(static_cast<std::size_t>(row)).jobNumber;
            };
            const std::optional<ListPlace> place =
                m_report ? std::optional<ListPlace>(std::in_place, m_jobs, jobOf) : std::nullopt;
            m_loading = false;
            showReport(std::move(loaded.report), loaded.totals);
            showState();
            if (place)
                place->restore(m_jobs, jobOf);
        },
        [this] {
            // The repository's own text is not shown; the last good report stays.
            m_loading = false;
            m_message = text(reportsNotLoadedMessage);
            showState();
        });
}

void AccountingReportsScreen::showReport(std::shared_ptr<const AccountingReportSnapshot> report,
                                         const std::array<std::int64_t, 6>& totals) {
    m_report = std::move(report);
    for (std::size_t index = 0; index < totals.size(); ++index) {
        m_totals[index]->setLines(moneyText(totals[index]), QString());
        m_totals[index]->setMainLineColor(totals[index] < 0 ? theme::error() : theme::onSurface());
    }
    m_receivableRows->setReport(m_report);
    m_jobRows->setReport(m_report);
    const int receivables = static_cast<int>(m_report->receivables.size());
    m_noReceivables->setVisible(receivables == 0);
    m_receivables->setVisible(receivables > 0);
    m_receivables->setFixedHeight(receivables *
                                  AmountRowDelegate::rowHeight(m_receivables->font()));
    m_jobs->parentWidget()->setVisible(!m_report->jobs.empty());
}

void AccountingReportsScreen::showState() {
    m_date->setEnabled(!m_loading);
    m_refresh->setEnabled(!m_loading);
    m_retry->setEnabled(!m_loading);
    m_print->setEnabled(m_report && !m_loading);
    m_export->setAvailable(m_report && !m_loading);
    m_progress->setVisible(m_loading);
    m_errorCard->setVisible(m_message.has_value());
    m_errorText->setText(m_message.value_or(QString()));
    m_content->setVisible(m_report != nullptr);
}

void AccountingReportsScreen::printReport() {
    if (!m_report || m_loading)
        return;
    m_pages.push(new AccountingReportPreviewScreen(m_services.printing, *m_report,
                                                   localCalendarDate(m_services.clock.now())));
}

} // namespace tolvane
