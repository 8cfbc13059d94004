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
};

} // namespace tolvane
