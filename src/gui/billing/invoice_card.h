#pragma once

#include "billing/job_invoice.h"
#include "gui/widgets/card_frame.h"

#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QToolButton;

namespace tolvane {

class BillingRowModel;

// One invoice of the billing screen: its title, recipient and total, its
// actions (issue and delete for a draft, view and print for an issued
// invoice), and, expanded, its error and its rows. The card only reports
// which action was chosen.
class InvoiceCard : public CardFrame {
    Q_OBJECT

public:
    InvoiceCard(const JobInvoice& invoice, bool expanded, QWidget* parent = nullptr);

    const JobInvoice& invoice() const { return m_invoice; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    // The invoice's own failure, shown at the top of the expanded card.
    void showError(const std::optional<QString>& error);
    // Off while the invoice is being issued or deleted, or a write of the
    // screen runs.
    void setActionsEnabled(bool enabled);

signals:
    void issueRequested();
    void deleteRequested();
    void viewRequested();
    void printRequested();
    void expandedChanged(bool expanded);

private:
    JobInvoice m_invoice;
    QToolButton* m_toggle;
    QWidget* m_body;
    QLabel* m_error;
    std::vector<QPushButton*> m_actions;
};

} // namespace tolvane
