#pragma once

#include <QDialog>

#include <optional>

namespace tolvane {

class OutlinedDropDown;
class OutlinedTextArea;

// Asks for a history entry's type and comment. The types are the initial one
// first when it is not a standard type, then the standard types; the initial
// type, else "Note", is chosen. Opened with open(); deletes itself on close
// and emits entryChosen() only for "Save entry", with the comment trimmed.
class EventDialog : public QDialog {
    Q_OBJECT

public:
    EventDialog(const std::optional<QString>& initialType, const QString& initialComment,
                QWidget* parent = nullptr);

signals:
    void entryChosen(const QString& type, const QString& comment);

private:
    void save();

    OutlinedDropDown* m_type;
    OutlinedTextArea* m_comment;
};

} // namespace tolvane
