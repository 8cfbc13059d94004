#include "gui/scheduling/event_dialog.h"

#include "gui/scheduling/job_history_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/outlined_drop_down.h"
#include "gui/widgets/outlined_text_area.h"

#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace tolvane {

using namespace Qt::StringLiterals;

EventDialog::EventDialog(const std::optional<QString>& initialType, const QString& initialComment,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"eventDialog"_s);
    setWindowTitle(QString::fromUtf16(historyEntryTitle));
    setAttribute(Qt::WA_DeleteOnClose);

    m_type = new OutlinedDropDown(u"entryTypeDropDown"_s, QString::fromUtf16(entryTypeLabel), this);
    const bool standard =
        initialType && std::any_of(std::begin(standardEntryTypes), std::end(standardEntryTypes),
                                   [&](const char16_t* type) { return *initialType == type; });
    if (initialType && !standard)
        m_type->addItem(*initialType, *initialType);
    for (const char16_t* type : standardEntryTypes)
        m_type->addItem(QString::fromUtf16(type), QString::fromUtf16(type));
    m_type->setCurrentValue(initialType ? *initialType : QString::fromUtf16(standardEntryTypes[0]));

    m_comment = new OutlinedTextArea(u"entryCommentField"_s, QString::fromUtf16(entryCommentLabel),
                                     3, this);
    m_comment->setText(initialComment);

    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    auto* save = makeButton(QString::fromUtf16(saveEntryText), u"saveEntryButton"_s,
                            ButtonKind::filled, this);
    layOutDialog(this, QString::fromUtf16(historyEntryTitle), {m_type, m_comment}, {cancel, save});
    setFirstField(this, m_comment);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &EventDialog::save);
    connect(m_comment, &OutlinedTextArea::submitted, this, &EventDialog::save);
}

void EventDialog::save() {
    emit entryChosen(m_type->currentValue().toString(), m_comment->text().trimmed());
    accept();
}

} // namespace tolvane
