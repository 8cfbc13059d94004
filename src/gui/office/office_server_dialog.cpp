#include "gui/office/office_server_dialog.h"

#include "gui/backup/backup_texts.h"
#include "gui/backup/passphrase_dialog.h"
#include "gui/deliver.h"
#include "gui/files/file_chooser.h"
#include "gui/office/office_place_footer.h"
#include "gui/office/office_texts.h"
#include "gui/pages/office_server_link.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/common_texts.h"
#include "gui/widgets/dialog_layout.h"
#include "gui/widgets/password_text_field.h"
#include "gui/widgets/text_style.h"
#include "platform/errors.h"
#include "platform/text_constant.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <initializer_list>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return line;
}

} // namespace

OfficeServerDialog::OfficeServerDialog(OfficeServerLink& link, FileChooser& files,
                                       OfficeServerChoices choices, QWidget* parent)
    : QDialog(parent)
    , m_link(link)
    , m_files(files)
    , m_choices(choices)
    , m_progressTimer(new QTimer(this)) {
    setObjectName(u"officeServerDialog"_s);
    setWindowTitle(text(officeServerTitle));
    auto* explanation = styledLabel(text(officeServerExplanation), TextStyle::secondary,
                                    u"explanationLabel"_s, this);
    explanation->setWordWrap(true);
    m_host = new OutlinedTextField(u"hostField"_s, text(officeHostLabel), this);
    m_port = new OutlinedTextField(u"portField"_s, text(officePortLabel), this);
    m_port->setText(u"5432"_s);
    m_port->setMaximumWidth(120);
    m_database = new OutlinedTextField(u"databaseField"_s, text(officeDatabaseLabel), this);
    m_user = new OutlinedTextField(u"userField"_s, text(officeUserLabel), this);
    m_password = new PasswordTextField(u"officePasswordField"_s, text(officePasswordLabel), this);
    m_caFile = new OutlinedTextField(u"caFileField"_s, text(officeCaFileLabel), this);
    m_chooseCaFile =
        makeButton(text(chooseCaFileText), u"chooseCaFileButton"_s, ButtonKind::outlined, this);
    m_thisComputerOnly = new QCheckBox(text(thisComputerOnlyText), this);
    m_thisComputerOnly->setObjectName(u"thisComputerOnlyCheck"_s);
    m_message = styledLabel(QString(), TextStyle::body, u"messageLabel"_s, this);
    m_message->setWordWrap(true);
    m_message->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"moveProgress"_s);
    m_progress->hide();

    m_test =
        makeButton(text(testConnectionText), u"testConnectionButton"_s, ButtonKind::outlined, this);
    m_setUp = makeButton(text(setUpOfficeText), u"setUpButton"_s, ButtonKind::outlined, this);
    m_move =
        makeButton(text(moveBusinessText), u"moveBusinessButton"_s, ButtonKind::outlined, this);
    m_restore =
        makeButton(text(restoreIntoOfficeText), u"restoreBackupButton"_s, ButtonKind::text, this);
    m_cancel = makeButton(text(cancelText), u"cancelButton"_s, ButtonKind::text, this);
    m_useThisComputer =
        makeButton(text(useThisComputerText), u"useThisComputerButton"_s, ButtonKind::text, this);
    m_useThisComputer->setVisible(m_link.inOffice());
    m_connect = makeButton(text(connectText), u"connectButton"_s, ButtonKind::filled, this);

    // Two fields a row where they are short, so the dialog fits a small screen.
    auto* databaseRow = row(this, {m_database, m_user});
    auto* hostRow = row(this, {m_host, m_port});
    hostRow->layout()->setAlignment(m_port, Qt::AlignTop);
    auto* caRow = row(this, {m_caFile, m_chooseCaFile});
    static_cast<QHBoxLayout*>(caRow->layout())->setStretch(0, 1);
    static_cast<QHBoxLayout*>(hostRow->layout())->setStretch(0, 1);
    auto* testRow = row(this, {m_test});
    static_cast<QHBoxLayout*>(testRow->layout())->addStretch(1);
    // What an empty office database can be given, under the sentence that
    // says it is empty.
    m_fillRow = row(this, {m_setUp, m_restore});
    static_cast<QHBoxLayout*>(m_fillRow->layout())->addStretch(1);
    m_moveRow = row(this, {m_move});
    static_cast<QHBoxLayout*>(m_moveRow->layout())->addStretch(1);
    layOutDialog(this, text(officeServerTitle),
                 {explanation, hostRow, databaseRow, m_password, caRow, m_thisComputerOnly, testRow,
                  m_progress, m_message, m_fillRow, m_moveRow},
                 {m_cancel, m_useThisComputer, m_connect});
    offerFilling(false, false);
    setMinimumWidth(520);
    setFirstField(this, m_host);

    fillFromKeptSettings();
    connect(m_chooseCaFile, &QPushButton::clicked, this, &OfficeServerDialog::chooseCaFile);
    connect(m_test, &QPushButton::clicked, this, &OfficeServerDialog::testConnection);
    connect(m_setUp, &QPushButton::clicked, this, &OfficeServerDialog::setUpOffice);
    connect(m_move, &QPushButton::clicked, this, &OfficeServerDialog::moveBusiness);
    connect(m_restore, &QPushButton::clicked, this, &OfficeServerDialog::restoreBackup);
    connect(m_connect, &QPushButton::clicked, this, &OfficeServerDialog::connectDesk);
    connect(m_useThisComputer, &QPushButton::clicked, this, &OfficeServerDialog::useThisComputer);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_moving)
            m_moveProgress->canceled = true;
        else
            reject();
    });
    connect(m_progressTimer, &QTimer::timeout, this, &OfficeServerDialog::showMoveProgress);
}

// A move still running when the dialog goes is canceled: nothing of it stays.
OfficeServerDialog::~OfficeServerDialog() {
    if (m_moveProgress)
        m_moveProgress->canceled = true;
}

void OfficeServerDialog::fillFromKeptSettings() {
    try {
        if (const std::optional<OfficeServerSettings> kept = m_link.keptSettings()) {
            m_host->setText(kept->host);
            m_port->setText(QString::number(kept->port));
            m_database->setText(kept->databaseName);
            m_user->setText(kept->user);
            m_caFile->setText(kept->caFile);
            m_thisComputerOnly->setChecked(kept->thisComputerOnly);
            m_password->setText(m_link.keptPassword().value_or(QString()));
        }
    } catch (const TolvaneError&) {
        // The fields stay empty; what was kept is written anew at connect.
        showMessage(officeFailureSentence(std::current_exception()), true);
    }
}

std::optional<OfficeServerSettings> OfficeServerDialog::settingsFromFields() {
    bool isNumber = false;
    const int port = m_port->text().trimmed().toInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535) {
        showMessage(text(officePortInvalidMessage), true);
        return std::nullopt;
    }
    return OfficeServerSettings{
        .host = m_host->text().trimmed(),
        .port = port,
        .databaseName = m_database->text().trimmed(),
        .user = m_user->text().trimmed(),
        .caFile = m_caFile->text().trimmed(),
        .thisComputerOnly = m_thisComputerOnly->isChecked(),
        .inUse = false,
    };
}

void OfficeServerDialog::chooseCaFile() {
    deliver(this,
            m_files.chooseFileToOpen(this, FileRequest{.title = text(chooseCaFileTitle),
                                                       .nameFilter = text(caFileFilter)}),
            [this](const std::optional<QString>& path) {
                if (path)
                    m_caFile->setText(*path);
            });
}

void OfficeServerDialog::testConnection() {
    const std::optional<OfficeServerSettings> settings = settingsFromFields();
    if (!settings)
        return;
    setBusy(true);
    offerFilling(false, false);
    showMessage(text(testingConnectionText), false);
    deliver(
        this, m_link.check(*settings, m_password->text()),
        [this](OfficeDatabaseState state) {
            setBusy(false);
            if (state == OfficeDatabaseState::ready) {
                showMessage(text(officeReadyMessage), false);
                return;
            }
            const bool mayFill = m_choices.maySetUp || m_choices.mayMove;
            offerFilling(m_choices.maySetUp, m_choices.mayMove);
            showMessage(mayFill ? text(officeDatabaseEmptySentence)
                                : text(officeDatabaseEmptySentence) + u' ' +
                                      text(officeEmptyAskAdministratorMessage),
                        !mayFill);
        },
        [this](const std::exception_ptr& failure) {
            setBusy(false);
            showMessage(officeFailureSentence(failure), true);
        });
}

void OfficeServerDialog::setUpOffice() {
    const std::optional<OfficeServerSettings> settings = settingsFromFields();
    if (!settings)
        return;
    setBusy(true);
    deliver(
        this, m_link.setUp(*settings, m_password->text()),
        [this] {
            offerFilling(false, false);
            setBusy(false);
            showMessage(text(officeSetUpMessage), false);
        },
        [this](const std::exception_ptr& failure) {
            setBusy(false);
            showMessage(officeFailureSentence(failure), true);
        });
}

void OfficeServerDialog::moveBusiness() {
    const std::optional<OfficeServerSettings> settings = settingsFromFields();
    if (!settings)
        return;
    setBusy(true);
    m_moving = true;
    m_cancel->setEnabled(true);
    m_moveProgress = std::make_shared<MoveProgress>();
    m_progress->setValue(0);
    m_progress->show();
    showMessage(text(movingBusinessText), false);
    m_progressTimer->start(100);
    auto progress = m_moveProgress;
    deliver(
        this,
        m_link.moveBusiness(*settings, m_password->text(),
                            [progress](std::int64_t copied, std::int64_t total) {
                                progress->copied = copied;
                                progress->total = total;
                                return !progress->canceled;
                            }),
        [this](const BusinessMoveResult& result) {
            m_progressTimer->stop();
            m_moving = false;
            m_progress->hide();
            fitToRows();
            if (!result.canceled)
                offerFilling(false, false);
            setBusy(false);
            if (result.canceled) {
                showMessage(text(officeMoveCanceledMessage), false);
                return;
            }
            showMessage(text(officeMovedMessage).arg(result.rowsCopied), false);
        },
        [this](const std::exception_ptr& failure) {
            m_progressTimer->stop();
            m_moving = false;
            setBusy(false);
            m_progress->hide();
            fitToRows();
            showMessage(officeFailureSentence(failure), true);
        });
}

// The backup's file, then its passphrase, then the restore; the office
// must still be empty when it runs.
void OfficeServerDialog::restoreBackup() {
    const std::optional<OfficeServerSettings> settings = settingsFromFields();
    if (!settings)
        return;
    deliver(
        this,
        m_files.chooseFileToOpen(
            this, FileRequest{.title = text(restoreTitle), .nameFilter = text(backupFileFilter)}),
        [this, settings = *settings](const std::optional<QString>& path) {
            if (!path)
                return;
            auto* ask = new PassphraseDialog(PassphraseDialog::Purpose::restore, this);
            ask->setAttribute(Qt::WA_DeleteOnClose);
            connect(ask, &PassphraseDialog::passphraseChosen, this,
                    [this, settings, path = *path](const QString& passphrase) {
                        setBusy(true);
                        showMessage(text(restoringIntoOfficeText), false);
                        deliver(
                            this,
                            m_link.restoreBackup(settings, m_password->text(), path, passphrase),
                            [this] {
                                offerFilling(false, false);
                                setBusy(false);
                                showMessage(text(officeRestoredMessage), false);
                            },
                            [this](const std::exception_ptr& failure) {
                                setBusy(false);
                                showMessage(officeFailureSentence(failure), true);
                            });
                    });
            ask->open();
        });
}

void OfficeServerDialog::offerFilling(bool setUp, bool move) {
    m_restore->setVisible(setUp);
    m_setUp->setVisible(setUp);
    m_move->setVisible(move);
    m_fillRow->setVisible(setUp);
    m_moveRow->setVisible(move);
    fitToRows();
}

// Rows that come and go leave no gap behind and are never cut short: the
// size is taken once their layouts have settled.
void OfficeServerDialog::fitToRows() {
    QTimer::singleShot(0, this, [this] { adjustSize(); });
}

void OfficeServerDialog::showMoveProgress() {
    const std::int64_t total = m_moveProgress->total;
    if (total <= 0)
        return;
    m_progress->setValue(static_cast<int>(m_moveProgress->copied * 100 / total));
}

// Connects only to a database that is ready, so a desk never starts on one
// it cannot use.
void OfficeServerDialog::connectDesk() {
    const std::optional<OfficeServerSettings> settings = settingsFromFields();
    if (!settings)
        return;
    setBusy(true);
    const QString password = m_password->text();
    deliver(
        this, m_link.check(*settings, password),
        [this, settings = *settings, password](OfficeDatabaseState state) {
            setBusy(false);
            if (state != OfficeDatabaseState::ready) {
                testConnection();
                return;
            }
            try {
                m_link.useOffice(settings, password);
                accept();
            } catch (const TolvaneError&) {
                showMessage(officeFailureSentence(std::current_exception()), true);
            }
        },
        [this](const std::exception_ptr& failure) {
            setBusy(false);
            showMessage(officeFailureSentence(failure), true);
        });
}

void OfficeServerDialog::useThisComputer() {
    try {
        m_link.useThisComputer();
        accept();
    } catch (const TolvaneError&) {
        showMessage(officeFailureSentence(std::current_exception()), true);
    }
}

// The control that started the work has the keyboard again afterwards, so
// disabling the dialog does not send it back to the first field.
void OfficeServerDialog::setBusy(bool busy) {
    if (busy)
        m_focusBeforeWork = focusWidget();
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_host, m_port, m_database, m_user, m_password, m_caFile,
                                         m_chooseCaFile, m_thisComputerOnly, m_test, m_setUp,
                                         m_move, m_restore, m_cancel, m_useThisComputer, m_connect})
        control->setEnabled(!busy);
    if (!busy && m_focusBeforeWork && m_focusBeforeWork->isVisible())
        m_focusBeforeWork->setFocus();
    else if (!busy)
        m_connect->setFocus();
}

void OfficeServerDialog::showMessage(const QString& message, bool isError) {
    applyTextStyle(m_message, isError ? TextStyle::error : TextStyle::body);
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

} // namespace tolvane
