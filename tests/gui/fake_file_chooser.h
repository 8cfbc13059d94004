#pragma once

#include "gui/backup/file_chooser.h"

#include <QStringList>

namespace tolvane::test {

// File dialogs answered at once with the path the test set; an empty path
// is a canceled dialog. Records each dialog's title and suggested name.
class FakeFileChooser final : public FileChooser {
public:
    QFuture<QString> chooseFileToSave(QWidget* parent, const QString& title,
                                      const QString& suggestedName, const QString& filter) override;
    QFuture<QString> chooseFileToOpen(QWidget* parent, const QString& title,
                                      const QString& filter) override;

    void answerWith(const QString& path) { m_answer = path; }
    // "title | suggested name | filter" of every dialog opened, in order.
    const QStringList& asked() const { return m_asked; }

private:
    QString m_answer;
    QStringList m_asked;
};

} // namespace tolvane::test
