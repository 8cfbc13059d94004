#pragma once

#include <QString>
#include <Qt>

class QScrollArea;
class QWidget;

namespace tolvane {

// A scrolling page that holds the content horizontally centred and at most
// maximumWidth wide; vertically centred or at the top. Content taller or
// wider than the page scrolls instead of being clipped.
QScrollArea* centeredPage(QWidget* content, int maximumWidth,
                          Qt::Alignment vertical = Qt::AlignVCenter, QWidget* parent = nullptr);

// Lays the page out as a title bar over a centred page of the content.
void setTitledCenteredLayout(QWidget* page, const QString& title, QWidget* content,
                             int maximumWidth);

} // namespace tolvane
