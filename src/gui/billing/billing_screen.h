#pragma once

#include "billing/account_payment.h"
#include "billing/billing_entry.h"
#include "billing/job_invoice.h"
#include "gui/pages/page_stack.h"
#include "gui/pages/workspace_services.h"
#include "gui/printing/print_outcome.h"

#include <QFuture>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QSet>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tolvane {

class BillingEntryDialog;

class ActivatingListView;
class BillingRowModel;
class CardFrame;
class FittedListView;
class InvoiceCard;

// One job's ledger: its figures, entries, payments and invoices, with the
// actions on each. Every change goes through the executor, then everything is
// read again; a failure shows its own text in the area of the action. While a
// change is written, the actions and the back action are off. The page
// scrolls as one; payments and invoices stand beside the entries while both
// columns show their rows whole, else above them.
class BillingScreen : public StackedPage {
    Q_OBJECT

public:
    BillingScreen(WorkspaceServices services, PageStack& pages, QString jobId,
                  const QString& jobNumber, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ledger {
        std::vector<BillingEntry> entries;
        std::vector<JobInvoice> invoices;
        std::vector<AccountPayment> payments;
    };

    void load();
    // Runs one piece of work with the actions off; afterwards hands its value
    // or failure text on.
    template <typename T, typename OnValue>
    void runWork(QFuture<T> work, OnValue onValue, std::function<void(const QString&)> onFailure);

    void openEntryDialog(const std::optional<BillingEntry>& existing,
                         const std::optional<QString>& initialCategory);
    // Writes the entry while its dialog stays open; an edit names the entry's
    // updated_at as listed, so a row another desk wrote since is refused.
    void saveEntry(const BillingEntry& entry, std::optional<Instant> updatedAtAsRead,
                   QPointer<BillingEntryDialog> dialog);
    void confirmDeleteEntry(const BillingEntry& entry);
    void entryActivated(int row);
    void recordPayment(BillingAccount account);
    void confirmVoidPayment(const AccountPayment& payment);
    void generateInvoice(BillingAccount account);
    void createInvoice(BillingAccount account, std::int64_t rateBasisPoints);
    void issueDraft(const QString& invoiceId);
    void deleteDraft(const QString& invoiceId);
    void viewInvoice(const JobInvoice& invoice);
    void printInvoice(const JobInvoice& invoice);
    // Shows how printing the issued invoice ended in its card: nothing when
    // it printed, else that it was canceled or the failure's text.
    void showPrintOutcome(const QString& invoiceId, const PrintOutcome& outcome);

    bool entryLocked(const BillingEntry& entry) const;
    bool onIssuedInvoice(const BillingEntry& entry) const;
    // Whether the last press on the list's rows hit the row's trailing mark.
    bool pressedOnMark(const ActivatingListView* list, int row) const;
    void setInvoiceError(const QString& invoiceId, const std::optional<QString>& error);
    // Which page, which errors, and what is enabled.
    void showState();
    // What was read: the figures, the lists and the invoice cards.
    void showLedger();
    void showFigures();
    // The mark on a posted payment's row that asks to void it.
    QToolButton* voidMark(const QString& paymentId);
    // Figures on one line or two, columns side by side or one above the
    // other, as the page's width allows.
    void arrange();
    // How wide the figures card is with this many figures to a line.
    int figuresWidth(int perLine) const;
    void placeFigures(int perLine);

    WorkspaceServices m_services;
    // The preview opens over this page and names the job.
    PageStack& m_pages;
    QString m_jobId;
    QString m_jobNumber;
    Ledger m_ledger;
    bool m_loading = true;
    bool m_working = false;
    int m_loadCounter = 0;
    std::optional<QString> m_loadError;
    std::optional<QString> m_entryError;
    std::optional<QString> m_paymentError;
    std::optional<QString> m_invoiceError;
    QHash<QString, QString> m_invoiceErrors;
    QSet<QString> m_busyInvoices;
    QSet<QString> m_expandedInvoices;
    // Where the mouse last went down on a list's rows; none after a key.
    std::optional<QPoint> m_pressAt;

    QStackedWidget* m_body;
    // Its viewport's width decides the arrangement; set once the page is built.
    QScrollArea* m_scroll = nullptr;
    QLabel* m_loadErrorLabel;
    QGridLayout* m_figureGrid;
    std::array<QLabel*, 7> m_figureNames{};
    std::array<QLabel*, 7> m_figures{};
    int m_figuresPerLine = 0;
    QLabel* m_entryErrorLabel;
    QBoxLayout* m_columns;
    QLabel* m_paymentErrorLabel;
    QLabel* m_noPayments;
    BillingRowModel* m_paymentModel;
    FittedListView* m_paymentList;
    QLabel* m_invoiceErrorLabel;
    CardFrame* m_noInvoices;
    QVBoxLayout* m_invoiceCards;
    std::vector<InvoiceCard*> m_cards;
    QLabel* m_noEntries;
    BillingRowModel* m_entryModel;
    FittedListView* m_entryList;
    std::vector<QPushButton*> m_actions;
};

} // namespace tolvane
