#pragma once

#include "export/csv_writer.h"
#include "gui/pages/workspace_services.h"

#include <QWidget>

#include <functional>
#include <memory>

class QProgressBar;
class QPushButton;
class QTimer;

namespace tolvane {

// What one export writes, taken when the user asks for it: the file name
// offered and the records, header included.
struct CsvExport {
    QString suggestedName;
    std::size_t recordCount = 0;
    CsvRecordAt recordAt;
    // For records not yet read when the export is asked for (a list shown a
    // page at a time): run on the executor before the file is written, it
    // reads them and sets the count and the records above.
    std::function<void(CsvExport&)> readRecords = {};
};

// "Export CSV…": asks where to save, then writes the file on the executor
// with its progress and a Cancel in the button's place; the outcome shows as
// a brief notice. A screen that goes while its export runs stops it, and no
// file is left.
class CsvExportButton : public QWidget {
    Q_OBJECT

public:
    CsvExportButton(WorkspaceServices services, std::function<CsvExport()> takeExport,
                    QWidget* parent = nullptr);
    ~CsvExportButton() override;

    // Whether the screen has something to export now (nothing while it loads).
    void setAvailable(bool available);
    // Shows the button as its icon alone (its text as tooltip) while the
    // watched widget is narrower than fullWidth, for a crowded header.
    void showIconOnlyBelow(QWidget* watched, int fullWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Run;

    void chooseFile();
    void write(const QString& path, CsvExport records);
    void finish(const QString& notice);
    void showState();

    DatabaseExecutor& m_executor;
    FileChooser& m_chooser;
    std::function<CsvExport()> m_takeExport;
    bool m_available = false;
    bool m_choosing = false;
    QWidget* m_widthWatched = nullptr;
    int m_fullWidth = 0;
    // The export being written; shared with its work on the executor.
    std::shared_ptr<Run> m_run;

    QPushButton* m_button;
    QWidget* m_running;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    QTimer* m_progressPoll;
};

} // namespace tolvane
