#pragma once

#include <QWidget>

namespace tolvane {

// A flat card: a white rounded surface with a hairline border and no shadow.
// Its fill and border can be tinted, as status cards do.
class CardFrame : public QWidget {
    Q_OBJECT

public:
    explicit CardFrame(QWidget* parent = nullptr);

    void setColors(const QColor& fill, const QColor& border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_border;
};

} // namespace tolvane
