#pragma once

#include "gui/jobs/job_entry_draft.h"

#include <QDialog>

#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class AddressFields;
class OutlinedTextField;

// What the address dialog returns: the label and the address, each trimmed.
struct AddressEditResult {
    QString label;
    AddressInput address;

    bool operator==(const AddressEditResult&) const = default;
};

// Asks for a saved address's label and address, filled from the address being
// edited or empty for a new one. Opened with open(); "Save address" emits
// saved() and closes when line 1, city, state and ZIP are given, otherwise it
// stays open with its message. "Cancel" closes it without a result. An opener
// that writes the result may keep it open until the write is done, so that a
// refused write leaves everything typed in place.
class AddressEditDialog : public QDialog {
    Q_OBJECT

public:
    // Empty fields and the title for a new address when there is no existing one.
    AddressEditDialog(const std::optional<AddressEditResult>& existing, QWidget* parent = nullptr);

    // From now on "Save address" disables itself and the dialog stays open
    // until writeFinished() says how the opener's write ended.
    void keepOpenWhileWriting();
    // Closes after a write; after a failure shows its message and lets the
    // user save again, every input as typed.
    void writeFinished(const std::optional<QString>& failure);

signals:
    void saved(const tolvane::AddressEditResult& result);

private:
    void save();

    OutlinedTextField* m_label;
    AddressFields* m_address;
    QLabel* m_message;
    QPushButton* m_saveButton;
    bool m_keepOpenWhileWriting = false;
    bool m_writing = false;
};

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::AddressEditResult)
