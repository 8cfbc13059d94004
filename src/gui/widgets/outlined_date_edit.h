#pragma once

#include <QDate>
#include <QWidget>

class QDateEdit;

namespace tolvane {

// A date input in the outlined look of the text fields, its label floated
// into the outline; the date edit inside is "dateEdit" and opens a calendar.
class OutlinedDateEdit : public QWidget {
    Q_OBJECT

public:
    OutlinedDateEdit(const QString& objectName, const QString& label, QWidget* parent = nullptr);

    QDateEdit* dateEdit() const { return m_edit; }
    QString label() const { return m_label; }

    QDate date() const;
    // Sets the date quietly: chosen is for the user's choices.
    void setDate(QDate date);
    void setMaximumDate(QDate date);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user settled on another date: picked it in the calendar, stepped
    // to it, or typed it and left the field.
    void chosen(QDate date);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_label;
    QDateEdit* m_edit;
};

} // namespace tolvane
