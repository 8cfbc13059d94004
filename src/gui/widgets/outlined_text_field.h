#pragma once

#include <QLineEdit>
#include <QWidget>

class QHBoxLayout;

namespace tolvane {

// A white single-line input with a thin outline and its label floated into a
// notch of the outline's top edge. The field's own object name names it; the
// line edit inside is "input".
class OutlinedTextField : public QWidget {
    Q_OBJECT

public:
    OutlinedTextField(const QString& objectName, const QString& label, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    QString label() const { return m_label; }
    QString text() const { return m_input->text(); }
    void setText(const QString& text) { m_input->setText(text); }
    // Empties the input and its undo history: an emptied password must not
    // come back with Ctrl+Z (QLineEdit::clear keeps the old text undoable).
    void clear() { m_input->setText(QString()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Enter was pressed in the input.
    void submitted();

protected:
    // For trailing controls such as a visibility toggle.
    void addTrailingWidget(QWidget* widget);

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_label;
    QLineEdit* m_input;
    QHBoxLayout* m_row;
};

// A field labelled with one of the system's texts.
inline OutlinedTextField* textField(const QString& objectName, const char16_t* label,
                                    QWidget* parent) {
    return new OutlinedTextField(objectName, QString::fromUtf16(label), parent);
}

} // namespace tolvane
