#include "gui/jobs/address_fields.h"

#include "gui/widgets/outlined_text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

AddressFields::AddressFields(const QString& namePrefix, QWidget* parent,
                             const AddressFieldLabels& labels)
    : QWidget(parent) {
    setObjectName(namePrefix + u"AddressFields"_s);
    const auto field = [&](const char16_t* name, const char16_t* label) {
        return new OutlinedTextField(namePrefix + QString::fromUtf16(name),
                                     QString::fromUtf16(label), this);
    };
    m_line1 = field(u"Line1Field", labels.line1);
    m_line2 = field(u"Line2Field", labels.line2);
    m_city = field(u"CityField", labels.city);
    m_state = field(u"StateField", labels.state);
    m_zip = field(u"ZipField", labels.zip);
    for (OutlinedTextField* small : {m_state, m_zip})
        small->setMinimumWidth(90);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(m_city, 2);
    row->addWidget(m_state, 1);
    row->addWidget(m_zip, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_line1);
    layout->addWidget(m_line2);
    layout->addLayout(row);
    setFocusProxy(m_line1);
}

AddressInput AddressFields::input() const {
    return {m_line1->text(), m_line2->text(), m_city->text(), m_state->text(), m_zip->text()};
}

void AddressFields::setInput(const AddressInput& input) {
    m_line1->setText(input.line1);
    m_line2->setText(input.line2);
    m_city->setText(input.city);
    m_state->setText(input.state);
    m_zip->setText(input.zip);
}

} // namespace tolvane
