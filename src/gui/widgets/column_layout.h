#pragma once

class QVBoxLayout;
class QWidget;

namespace tolvane {

// A vertical layout over the whole of widget, without margins.
QVBoxLayout* column(QWidget* widget, int spacing = 12);

} // namespace tolvane
