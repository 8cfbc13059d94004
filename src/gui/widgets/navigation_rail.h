#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QVBoxLayout;

namespace tolvane {

struct RailDestination {
    QString objectName;
    QString label;
    char32_t filledGlyph = 0;
    // 0 when the font has no outlined form; the filled glyph's contour is used.
    char32_t outlinedGlyph = 0;
};

// One entry of the rail: icon and label on a pill that is filled while the
// entry is selected, with the icon filled too.
class RailButton : public QAbstractButton {
    Q_OBJECT

public:
    RailButton(const QString& objectName, const QString& label, const QIcon& icon,
               QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

// The extended navigation rail: destinations from the top, further buttons
// (such as sign-out) at the bottom.
class NavigationRail : public QWidget {
    Q_OBJECT

public:
    explicit NavigationRail(QWidget* parent = nullptr);

    void setDestinations(const std::vector<RailDestination>& destinations);
    int count() const;
    int selectedIndex() const;
    void setSelectedIndex(int index);
    RailButton* destination(int index) const;
    // Destinations only; the bottom buttons stay as they are.
    void setDestinationsEnabled(bool enabled);
    void addBottomButton(RailButton* button);

signals:
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QButtonGroup* m_group;
    QVBoxLayout* m_destinations;
    QVBoxLayout* m_bottom;
};

} // namespace tolvane
