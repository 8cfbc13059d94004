#pragma once

#include "billing/billing_entry.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tolvane {

class Clock;
class OutlinedDropDown;
class OutlinedTextArea;
class OutlinedTextField;

// Adds a ledger entry to a job or edits one. The category decides the
// account (when it names one) and the sign of the stored amount; amounts are
// typed unsigned and read exactly. Opened with open(); deletes itself on
// close and emits entryChosen() only for a valid "Save". An opener that writes
// the entry may keep it open until the write is done, so that a refused write
// leaves everything typed in place.
class BillingEntryDialog : public QDialog {
    Q_OBJECT

public:
    BillingEntryDialog(QString jobId, std::optional<BillingEntry> existing,
                       const std::optional<QString>& initialCategory, const Clock& clock,
                       QWidget* parent = nullptr);

    // From now on "Save" disables itself and the dialog stays open until
    // writeFinished() says how the opener's write ended.
    void keepOpenWhileWriting();
    // Closes after a write; after a failure shows its text and lets the user
    // save again, every input as typed.
    void writeFinished(const std::optional<QString>& failure);

signals:
    void entryChosen(const BillingEntry& entry);

private:
    void chooseCategory(const QString& category);
    void pickDate();
    void showDate();
    void save();
    void showError(const QString& message);

    QString m_jobId;
    std::optional<BillingEntry> m_existing;
    const Clock& m_clock;
    QDate m_date;

    OutlinedDropDown* m_category;
    OutlinedDropDown* m_account;
    OutlinedTextField* m_amount;
    OutlinedTextField* m_cost;
    OutlinedTextArea* m_description;
    OutlinedTextField* m_reference;
    QCheckBox* m_taxable;
    QPushButton* m_dateButton;
    QPushButton* m_saveButton;
    QLabel* m_error;
    bool m_keepOpenWhileWriting = false;
    bool m_writing = false;
};

} // namespace tolvane
