#include "gui/widgets/confirmation_dialog.h"

#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/text_style.h"

#include <QLabel>
#include <QPushButton>

namespace tolvane {

using namespace Qt::StringLiterals;

ConfirmationDialog::ConfirmationDialog(const QString& title, const QString& text,
                                       const QString& confirmText, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"confirmationDialog"_s);
    setWindowTitle(title);
    auto* sentence = styledLabel(text, TextStyle::body, u"confirmationText"_s, this);
    sentence->setWordWrap(true);
    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    auto* confirm = makeButton(confirmText, u"confirmButton"_s, ButtonKind::filled, this);
    layOutDialog(this, title, {sentence}, {cancel, confirm});
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tolvane
