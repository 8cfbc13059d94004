#pragma once

#include <QDialog>

namespace tolvane {

// A question with a title, a sentence, "Cancel" (or another declining
// wording) and one confirming action.
// Opened with open(); accepted() means the confirming action was chosen, and
// dismissing it counts as "Cancel".
class ConfirmationDialog : public QDialog {
    Q_OBJECT

public:
    // How the confirming button is drawn: in the error colour for actions that
    // undo or remove.
    enum class Tone { normal, error };

    ConfirmationDialog(const QString& title, const QString& text, const QString& confirmText,
                       QWidget* parent = nullptr);
    // With a button of its own wording in place of "Cancel".
    ConfirmationDialog(const QString& title, const QString& text, const QString& declineText,
                       const QString& confirmText, Tone confirmTone, QWidget* parent = nullptr);
};

} // namespace tolvane
