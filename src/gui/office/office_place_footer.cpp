#include "gui/office/office_place_footer.h"

#include "gui/deliver.h"
#include "gui/office/office_texts.h"
#include "gui/pages/office_server_link.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/text_style.h"
#include "platform/errors.h"
#include "platform/text_constant.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

QString officePlaceText(OfficeServerLink& link) {
    try {
        if (const std::optional<OfficeServerSettings> kept = link.keptSettings())
            return text(officePlaceFormat).arg(kept->databaseName, kept->host);
    } catch (const TolvaneError&) {
        // Unreadable settings: the place goes unnamed.
    }
    return {};
}

OfficePlaceFooter::OfficePlaceFooter(OfficeServerLink& link, FileChooser& files,
                                     OfficeServerChoices choices, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"officePlaceFooter"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const bool inOffice = link.inOffice();
    if (inOffice) {
        auto* place = styledLabel(text(workingInOfficeText).arg(officePlaceText(link)),
                                  TextStyle::secondary, u"officePlaceLabel"_s, this);
        place->setWordWrap(true);
        layout->addWidget(place);
    }
    auto* button = makeButton(text(inOffice ? officeServerMenuText : connectToOfficeText),
                              u"officeServerButton"_s, ButtonKind::text, this);
    layout->addWidget(button, 0, Qt::AlignLeft);
    connect(button, &QPushButton::clicked, this, [this, &link, &files, choices] {
        openOfficeServerDialog(link, files, choices, window());
    });
}

QString officeFailureSentence(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& refusal) {
        return refusal.sentence();
    } catch (...) {
        return failureText(failure);
    }
}

void openOfficeServerDialog(OfficeServerLink& link, FileChooser& files, OfficeServerChoices choices,
                            QWidget* parent) {
    auto* dialog = new OfficeServerDialog(link, files, choices, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace tolvane
