#pragma once

class QFrame;
class QWidget;

namespace tolvane {

// A thin horizontal rule in the outline colour, between sections.
QFrame* divider(QWidget* parent);

} // namespace tolvane
