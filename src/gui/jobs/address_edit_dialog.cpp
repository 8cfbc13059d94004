/*
 * Edits one labeled address, either new or existing, and hands the trimmed result to the host
 * through saved(). By default the dialog closes right after that signal. After
 * keepOpenWhileWriting() it stays open and locked against a second save until the host calls
 * writeFinished(), which closes it or shows the failure.
 */
#include "gui/jobs/address_edit_dialog.h"

#include "gui/jobs/address_fields.h"
#include "gui/jobs/customer_address_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/outlined_text_field.h"
#include "gui/widgets/text_style.h"

#include <QLabel>
#include <QPushButton>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {
constexpr int addressDialogWidth = 520;
} // namespace

// Without an existing address the fields start empty and the title is the one for adding.
AddressEditDialog::AddressEditDialog(const std::optional<AddressEditResult>& existing,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"addressEditDialog"_s);
    const QString title =
        QString::fromUtf16(existing ? editSavedAddressTitle : addSavedAddressTitle);
    setWindowTitle(title);
    m_label =
        new OutlinedTextField(u"addressLabelField"_s, QString::fromUtf16(addressLabelLabel), this);
    m_address = new AddressFields(u"address"_s, this);
    if (existing) {
        m_label->setText(existing->label);
        m_address->setInput(existing->address);
    }
    m_message = styledLabel(QString::fromUtf16(completeRequiredAddressFieldsMessage),
                            TextStyle::error, u"messageLabel"_s, this);
    m_message->setWordWrap(true);
    m_message->hide();
    auto* cancel =
        makeButton(QString::fromUtf16(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    m_saveButton = makeButton(QString::fromUtf16(saveAddressText), u"saveAddressButton"_s,
                              ButtonKind::filled, this);
    layOutDialog(this, title, {m_label, m_address, m_message}, {cancel, m_saveButton});
    setFixedWidth(addressDialogWidth);

    setFocusProxy(m_label);
    connect(m_label, &OutlinedTextField::submitted, this, &AddressEditDialog::save);
    // The address inputs are children of AddressFields, so they are looked up there. The label
    // field lies outside it and is connected on its own above.
    for (auto* field : m_address->findChildren<OutlinedTextField*>())
        connect(field, &OutlinedTextField::submitted, this, &AddressEditDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this, &AddressEditDialog::save);
}

void AddressEditDialog::keepOpenWhileWriting() {
    m_keepOpenWhileWriting = true;
}

// The host must call this after each saved() in the keep-open mode, or Save stays disabled. A
// failure leaves the typed values in place for another try.
void AddressEditDialog::writeFinished(const std::optional<QString>& failure) {
    m_writing = false;
    m_saveButton->setEnabled(true);
    if (!failure) {
        accept();
        return;
    }
    m_message->setText(*failure);
    m_message->show();
}

void AddressEditDialog::save() {
    if (m_writing)
        return;
    const AddressInput typed = m_address->input();
    // Completeness is asked of the address alone, so an empty label does not stop the save.
    if (!typed.isComplete()) {
        m_message->setText(QString::fromUtf16(completeRequiredAddressFieldsMessage));
        m_message->show();
        return;
    }
    const AddressEditResult result{m_label->text().trimmed(),
                                   {typed.line1.trimmed(), typed.line2.trimmed(),
                                    typed.city.trimmed(), typed.state.trimmed(),
                                    typed.zip.trimmed()}};
    // The lock is set before saved() is emitted because a host may call writeFinished() from
    // within its handler. Set afterwards, it would undo that call's unlocking.
    if (m_keepOpenWhileWriting) {
        m_writing = true;
        m_saveButton->setEnabled(false);
        m_message->hide();
    }
    emit saved(result);
    if (!m_keepOpenWhileWriting)
        accept();
}

} // namespace tolvane
