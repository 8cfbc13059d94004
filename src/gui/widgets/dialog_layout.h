#pragma once

#include <QString>

#include <initializer_list>

class QDialog;
class QPushButton;
class QWidget;

namespace tolvane {

// Lays out a dialog on a white surface with a thin frame: its title, the rows
// in a column and the buttons at the bottom right. Enter never presses a
// button by itself, only the button that has the keyboard; the dialog's fields
// decide what Enter does in them.
void layOutDialog(QDialog* dialog, const QString& title, std::initializer_list<QWidget*> rows,
                  std::initializer_list<QPushButton*> buttons);

// The field a person fills first: it has the keyboard when the dialog opens.
void setFirstField(QDialog* dialog, QWidget* field);

} // namespace tolvane
