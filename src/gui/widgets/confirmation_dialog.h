#pragma once

#include <QDialog>

namespace tolvane {

// A question with a title, a sentence, "Cancel" and one confirming action.
// Opened with open(); accepted() means the confirming action was chosen, and
// dismissing it counts as "Cancel".
class ConfirmationDialog : public QDialog {
    Q_OBJECT

public:
    ConfirmationDialog(const QString& title, const QString& text, const QString& confirmText,
                       QWidget* parent = nullptr);
};

} // namespace tolvane
