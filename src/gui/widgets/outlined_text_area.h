#pragma once

#include <QPlainTextEdit>
#include <QWidget>

namespace tolvane {

// A multi-line input in the outlined look of the text fields, tall enough for
// the given number of lines; Tab moves on instead of typing a tab, and
// Ctrl+Enter submits (Enter starts a new line). The text edit inside is "input".
class OutlinedTextArea : public QWidget {
    Q_OBJECT

public:
    OutlinedTextArea(const QString& objectName, const QString& label, int visibleLines,
                     QWidget* parent = nullptr);

    QPlainTextEdit* input() const { return m_input; }
    QString label() const { return m_label; }
    QString text() const { return m_input->toPlainText(); }
    void setText(const QString& text) { m_input->setPlainText(text); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Ctrl+Enter was pressed in the input.
    void submitted();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_label;
    int m_visibleLines;
    QPlainTextEdit* m_input;
};

} // namespace tolvane
