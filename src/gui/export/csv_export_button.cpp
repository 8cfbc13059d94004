/*
 * Takes an export through three states: idle, choosing a path and writing. A click takes the
 * records, asks for a path and hands both to a job on the executor, while the button gives way to
 * a progress bar and Cancel. The widget and the job share a Run, through which cancellation goes
 * one way and progress the other. m_choosing and m_run hold the state, and showState() must follow
 * a change to either so that the widgets match it.
 */
#include "gui/export/csv_export_button.h"

#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/export/export_texts.h"
#include "gui/files/file_chooser.h"
#include "gui/widgets/brief_notice.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"
#include "platform/text_constant.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

// The bar counts in thousandths of the work: a fraction of 0.4567 becomes step 456, as the cast
// cuts off the rest.
constexpr int exportProgressSteps = 1000;
// The work reports through shared numbers, read here this often: nothing
// crosses from the worker to a widget that may be gone.
constexpr int progressPollMilliseconds = 100;

} // namespace

// Atomic because the GUI thread and the executor's work use both numbers at the same time. Shared
// ownership keeps them valid for the work after the widget has gone.
struct CsvExportButton::Run {
    std::atomic<bool> canceled = false;
    std::atomic<int> stepsDone = 0;
};

CsvExportButton::CsvExportButton(WorkspaceServices services, std::function<CsvExport()> takeExport,
                                 QWidget* parent)
    : QWidget(parent)
    , m_executor(services.executor)
    , m_chooser(services.files)
    , m_takeExport(std::move(takeExport)) {
    setObjectName(u"csvExport"_s);
    m_button = makeButton(text(exportCsvText), u"exportCsvButton"_s, ButtonKind::outlined, this);
    m_button->setIcon(materialIcon(glyph::fileDownload, theme::primary()));
    m_button->setToolTip(text(exportCsvText));
    m_button->setAccessibleName(text(exportCsvText));

    m_running = new QWidget(this);
    m_progress = new QProgressBar(m_running);
    m_progress->setObjectName(u"exportProgress"_s);
    m_progress->setAccessibleName(text(exportingText));
    m_progress->setRange(0, exportProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(120);
    m_cancel = makeButton(text(cancelText), u"cancelExportButton"_s, ButtonKind::text, m_running);
    auto* runningLayout = new QHBoxLayout(m_running);
    runningLayout->setContentsMargins(0, 0, 0, 0);
    runningLayout->setSpacing(8);
    runningLayout->addWidget(
        styledLabel(text(exportingText), TextStyle::secondary, u"exportingLabel"_s, m_running));
    runningLayout->addWidget(m_progress);
    runningLayout->addWidget(m_cancel);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addWidget(m_running);

    m_progressPoll = new QTimer(this);
    m_progressPoll->setInterval(progressPollMilliseconds);
    connect(m_progressPoll, &QTimer::timeout, this, [this] {
        if (m_run)
            m_progress->setValue(m_run->stepsDone.load());
    });
    connect(m_button, &QPushButton::clicked, this, &CsvExportButton::chooseFile);
    // Cancel merely raises the flag. The progress row stays until the work ends and finish() runs,
    // and the disabled button shows that the request was taken.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run->canceled = true;
        m_cancel->setEnabled(false);
    });
    showState();
}

CsvExportButton::~CsvExportButton() {
    // The work sees this at its next step and leaves no file; its outcome is
    // dropped with this widget.
    if (m_run)
        m_run->canceled = true;
}

// Leaves a running export alone: the button is hidden then, and its new enabled state shows once
// the export ends.
void CsvExportButton::setAvailable(bool available) {
    m_available = available;
    showState();
}

// The text is not changed here but at the next resize of the watched widget. The pointer is kept
// without ownership.
void CsvExportButton::showIconOnlyBelow(QWidget* watched, int fullWidth) {
    m_widthWatched = watched;
    m_fullWidth = fullWidth;
    watched->installEventFilter(this);
}

// With a fullWidth of 600, a width of 599 leaves the icon alone and 600 brings the text back. The
// event is passed on, so the watched widget still handles its own resize.
bool CsvExportButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widthWatched && event->type() == QEvent::Resize)
        m_button->setText(m_widthWatched->width() < m_fullWidth ? QString() : text(exportCsvText));
    return QWidget::eventFilter(watched, event);
}

void CsvExportButton::chooseFile() {
    if (!m_available || m_choosing || m_run)
        return;
    // Taken before the dialog opens, so the suggested name is at hand and the export matches the
    // screen at the time of the click.
    CsvExport records = m_takeExport();
    m_choosing = true;
    showState();
    const FileRequest request{text(exportCsvDialogTitle), text(csvNameFilter),
                              records.suggestedName, text(csvSuffix)};
    // Both outcomes must clear m_choosing, or the button would stay disabled. With a path, write()
    // refreshes the state itself.
    deliver(
        this, m_chooser.chooseFileToSave(this, request),
        [this, records = std::move(records)](std::optional<QString> path) mutable {
            m_choosing = false;
            if (path)
                write(*path, std::move(records));
            else
                showState();
        },
        [this] {
            m_choosing = false;
            showState();
        });
}

void CsvExportButton::write(const QString& path, CsvExport records) {
    // A new Run for each export, so that an earlier cancel or step count cannot reach this one.
    m_run = std::make_shared<Run>();
    m_progress->setValue(0);
    m_cancel->setEnabled(true);
    m_progressPoll->start();
    showState();
    // On the executor, after any database work already asked for: the records
    // are the screen's own, taken when the export was asked for.
    QFuture<bool> written =
        m_executor.run([run = m_run, path, records = std::move(records)]() mutable {
            // An export canceled while still waiting for the executor ends before a CsvFile is
            // made.
            if (run->canceled)
                return false;
            // Has to come before writeRecords(), whose arguments are the count and the accessor
            // that this call may set.
            if (records.readRecords)
                records.readRecords(records);
            CsvFile file(path);
            const bool finished = file.writeRecords(
                records.recordCount, records.recordAt, [&run](double fractionDone) {
                    // Called with the fraction done as the writing goes on; returning false asks
                    // the writer to stop.
                    run->stepsDone = static_cast<int>(fractionDone * exportProgressSteps);
                    return !run->canceled.load();
                });
            // A stopped export returns before commit(), and its false becomes the canceled notice
            // rather than an error.
            if (!finished)
                return false;
            file.commit();
            return true;
        });
    deliver(
        this, std::move(written),
        [this](bool saved) { finish(text(saved ? csvSavedNotice : csvExportCanceledNotice)); },
        [this](std::exception_ptr failure) {
            finish(text(csvNotSavedPrefix) + failureText(failure));
        });
}

void CsvExportButton::finish(const QString& notice) {
    // Reset before showState(), which takes a null m_run to mean that nothing is being written.
    m_run.reset();
    m_progressPoll->stop();
    showState();
    BriefNotice::post(this, notice);
}

void CsvExportButton::showState() {
    m_button->setVisible(!m_run);
    m_button->setEnabled(m_available && !m_choosing);
    m_running->setVisible(m_run != nullptr);
}

} // namespace tolvane
