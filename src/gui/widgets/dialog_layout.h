#pragma once

#include <QString>

#include <initializer_list>

class QDialog;
class QPushButton;
class QWidget;

namespace tolvane {

// Lays out a dialog on a white surface: its title, the rows in a column and
// the buttons at the bottom right. Enter never presses a button by itself;
// the dialog's fields decide what Enter does.
void layOutDialog(QDialog* dialog, const QString& title, std::initializer_list<QWidget*> rows,
                  std::initializer_list<QPushButton*> buttons);

} // namespace tolvane
