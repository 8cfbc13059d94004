#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace tolvane {

// The look shared by every outlined input: a white rounded box with a thin
// outline and its label floated into a notch of the top edge.
namespace outlined_frame {

inline constexpr int horizontalPadding = 12;
// Height of the box an input is typed in.
inline constexpr int inputHeight = 36;

// The label's font, a little smaller than the field's.
QFont labelFont(const QWidget* field);
// Height of the strip above the box that holds the label.
qreal notchHeight(const QWidget* field);
// The whole height of a one-line field: the label's strip, the box and a
// little room under it.
int singleLineHeight(const QWidget* field);
// The minimum width that keeps the whole label visible.
int minimumWidthFor(const QWidget* field, const QString& label);
// Where the label sits, in its notch of the top edge.
QRectF labelRect(const QWidget* field, const QString& label);
// Paints the box over the whole field, outlined in the primary colour while
// focused and faded while disabled, with the label in its notch.
void paint(QPainter& painter, const QWidget* field, const QString& label, bool focused);
// The same box with the label's notch left empty, for a field whose label is
// a widget of its own.
void paintOutline(QPainter& painter, const QWidget* field, const QString& label, bool focused);

} // namespace outlined_frame
} // namespace tolvane
