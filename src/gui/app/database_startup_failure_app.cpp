#include "gui/app/database_startup_failure_app.h"

#include "gui/backup/backup_texts.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/status_card.h"
#include "gui/widgets/text_style.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tolvane {

namespace {

constexpr int restoreAreaWidth = 480;

// The kept files under their heading; paths can be selected and copied.
QWidget* keptFilesList(const QStringList& files, QWidget* parent) {
    auto* list = new QWidget(parent);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(styledLabel(QString::fromUtf16(keptBeforeRestoreHeading),
                                  TextStyle::secondary, u"keptFilesHeading"_s, list));
    auto* paths = styledLabel(files.join(u'\n'), TextStyle::body, u"keptFilesLabel"_s, list);
    paths->setWordWrap(true);
    paths->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(paths);
    return list;
}

} // namespace

DatabaseStartupFailureApp::DatabaseStartupFailureApp(std::optional<RecoveryServices> recovery,
                                                     StartupFailureDetails details, QWidget* parent)
    : SingleMessageApp(u"databaseStartupFailure"_s, QString(),
                       QString::fromUtf16(databaseStartupFailureText), parent) {
    if (!recovery && details.notice.isEmpty() && details.keptFiles.isEmpty())
        return;
    auto* area = new QWidget(this);
    area->setObjectName(u"restoreArea"_s);
    area->setMaximumWidth(restoreAreaWidth);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!details.notice.isEmpty()) {
        auto* notice = new StatusCard(area);
        notice->setObjectName(u"noticeCard"_s);
        notice->setMessage(details.notice, StatusKind::information);
        column->addWidget(notice);
    }
    if (recovery) {
        auto* actions = new RecoveryActions(*recovery, this);
        m_restoreButton = makeButton(QString::fromUtf16(restoreFromBackupText), u"restoreButton"_s,
                                     ButtonKind::outlined, area);
        m_wording = styledLabel(QString(), TextStyle::secondary, u"recoveryWordingLabel"_s, area);
        m_wording->hide();
        m_progress = new QProgressBar(area);
        m_progress->setObjectName(u"restoreProgress"_s);
        m_progress->setRange(0, 100);
        m_progress->setTextVisible(false);
        m_progress->setMaximumHeight(4);
        m_progress->hide();
        m_failure = new StatusCard(area);
        m_failure->setObjectName(u"restoreFailureCard"_s);
        m_failure->hide();
        column->addWidget(m_restoreButton, 0, Qt::AlignHCenter);
        column->addWidget(m_wording, 0, Qt::AlignHCenter);
        column->addWidget(m_progress);
        column->addWidget(m_failure);

        connect(m_restoreButton, &QPushButton::clicked, actions, &RecoveryActions::restore);
        connect(actions, &RecoveryActions::runningChanged, this,
                &DatabaseStartupFailureApp::showRunning);
        connect(actions, &RecoveryActions::progressChanged, m_progress, &QProgressBar::setValue);
        connect(actions, &RecoveryActions::failed, this, [this](const QString& message) {
            m_failure->setMessage(message, StatusKind::error);
            m_failure->show();
        });
    }
    if (!details.keptFiles.isEmpty())
        column->addWidget(keptFilesList(details.keptFiles, area));

    // The message and the area together, centred.
    auto* page = static_cast<QVBoxLayout*>(layout());
    page->insertStretch(0, 1);
    page->addWidget(area, 0, Qt::AlignHCenter);
    page->addStretch(1);
}

void DatabaseStartupFailureApp::showRunning(bool running, const QString& wording) {
    m_restoreButton->setEnabled(!running);
    m_wording->setText(wording);
    m_wording->setVisible(running);
    m_progress->setVisible(running);
    if (running)
        m_failure->hide();
}

} // namespace tolvane
