#include "gui/workspace/section_placeholder.h"

#include "gui/widgets/text_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

SectionPlaceholder::SectionPlaceholder(const QString& objectName, const QString& title,
                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->addWidget(styledLabel(title, TextStyle::headline, u"sectionHeading"_s, this));
    layout->addStretch(1);
}

} // namespace tolvane
