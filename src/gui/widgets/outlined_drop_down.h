#pragma once

#include <QVariant>
#include <QWidget>

class QComboBox;

namespace tolvane {

// A drop-down in the outlined look of the text fields, its label floated into
// the outline. The combo box inside is "comboBox"; each item carries a value.
class OutlinedDropDown : public QWidget {
    Q_OBJECT

public:
    OutlinedDropDown(const QString& objectName, const QString& label, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    QString label() const { return m_label; }

    void clear();
    void addItem(const QString& text, const QVariant& value);
    // The value of the chosen item; invalid when nothing is chosen.
    QVariant currentValue() const;
    // Chooses the item with this value; chooses nothing when there is none.
    void setCurrentValue(const QVariant& value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user chose an item.
    void chosen(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_label;
    QComboBox* m_combo;
};

} // namespace tolvane
