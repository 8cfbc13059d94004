#pragma once

#include <QListView>

namespace tolvane {

// A list whose rows are activated by a single click or by Enter, on every
// platform alike.
class ActivatingListView : public QListView {
    Q_OBJECT

public:
    explicit ActivatingListView(QWidget* parent = nullptr);

signals:
    void rowActivated(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A mark widget set on a row takes its own clicks; a press elsewhere on
    // the row selects the row instead of moving the focus to the mark.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

} // namespace tolvane
