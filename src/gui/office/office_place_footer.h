#pragma once

#include "gui/office/office_server_dialog.h"

#include <QWidget>

#include <exception>

namespace tolvane {

// The line under the sign-in and setup forms that says whose data the desk
// works on, with the way to an office's server.
class OfficePlaceFooter : public QWidget {
    Q_OBJECT

public:
    OfficePlaceFooter(OfficeServerLink& link, FileChooser& files, OfficeServerChoices choices,
                      QWidget* parent = nullptr);
};

// "<database> on <host>" for the office the desk works on, from the kept
// settings; empty when they cannot be read.
QString officePlaceText(OfficeServerLink& link);

// What went wrong with the office, as one sentence: its refusals show
// without the lead of other state errors.
QString officeFailureSentence(const std::exception_ptr& failure);

// Opens the office server dialog over the parent; it goes when closed.
void openOfficeServerDialog(OfficeServerLink& link, FileChooser& files, OfficeServerChoices choices,
                            QWidget* parent);

} // namespace tolvane
