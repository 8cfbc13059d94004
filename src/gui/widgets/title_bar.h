#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace tolvane {

// The bar across the top of a page: the title ("titleLabel") at the left and
// any trailing controls at the right.
class TitleBar : public QWidget {
    Q_OBJECT

public:
    explicit TitleBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void addTrailingWidget(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QHBoxLayout* m_layout;
};

} // namespace tolvane
