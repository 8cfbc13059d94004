#include "gui/users/user_administration_screen.h"

#include "gui/backup/backup_texts.h"
#include "gui/database_executor.h"
#include "gui/deliver.h"
#include "gui/users/add_user_dialog.h"
#include "gui/users/managed_user_delegate.h"
#include "gui/users/managed_user_list_model.h"
#include "gui/users/set_password_dialog.h"
#include "gui/users/user_administration_texts.h"
#include "gui/widgets/brief_notice.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/progress_ring.h"
#include "gui/widgets/status_card.h"
#include "gui/widgets/text_style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int usersColumnWidth = 920;
constexpr int usersPageMargin = 24;
// Room below the list for the floating "Add user" button.
constexpr int usersButtonBand = 88;

// A page that shows one widget centred.
QWidget* centredPage(QWidget* content, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

UserAdministrationScreen::UserAdministrationScreen(LocalUserAdministrationClient client,
                                                   DatabaseExecutor& executor,
                                                   RecoveryServices recovery, QWidget* parent)
    : QWidget(parent)
    , m_client(std::move(client))
    , m_executor(executor)
    , m_recovery(new RecoveryActions(recovery, this)) {
    setObjectName(u"userAdministrationScreen"_s);
    m_states = new QStackedWidget(this);

    m_loading = new ProgressRing;
    m_loading->setObjectName(u"loadingIndicator"_s);
    m_states->addWidget(centredPage(m_loading, m_states));
    m_loadFailed = centredPage(styledLabel(QString::fromUtf16(usersLoadFailedMessage),
                                           TextStyle::secondary, u"loadFailedLabel"_s),
                               m_states);
    m_states->addWidget(m_loadFailed);

    m_listArea = new QWidget(m_states);
    auto* listPage = new QWidget(m_listArea);
    listPage->setMaximumWidth(usersColumnWidth);
    m_message = new StatusCard(listPage);
    m_message->setObjectName(u"messageCard"_s);
    m_message->hide();
    m_changeProgress = new QProgressBar(listPage);
    m_changeProgress->setObjectName(u"changeProgress"_s);
    m_changeProgress->setRange(0, 0);
    m_changeProgress->setTextVisible(false);
    m_changeProgress->setMaximumHeight(4);
    m_changeProgress->hide();
    m_backUpButton = makeButton(QString::fromUtf16(backUpDataText), u"backUpButton"_s,
                                ButtonKind::outlined, listPage);
    m_restoreButton = makeButton(QString::fromUtf16(restoreFromBackupText), u"restoreButton"_s,
                                 ButtonKind::outlined, listPage);
    m_recoveryWording =
        styledLabel(QString(), TextStyle::secondary, u"recoveryWordingLabel"_s, listPage);
    m_recoveryWording->hide();
    auto* recoveryRow = new QHBoxLayout;
    recoveryRow->setSpacing(8);
    recoveryRow->addWidget(m_backUpButton);
    recoveryRow->addWidget(m_restoreButton);
    recoveryRow->addWidget(m_recoveryWording);
    recoveryRow->addStretch(1);
    m_model = new ManagedUserListModel(this);
    m_list = new QListView(listPage);
    m_list->setObjectName(u"userList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ManagedUserDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->installEventFilter(this);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(12);
    listLayout->addLayout(recoveryRow);
    listLayout->addWidget(m_message);
    listLayout->addWidget(m_changeProgress);
    listLayout->addWidget(m_list, 1);
    auto* listAreaLayout = new QHBoxLayout(m_listArea);
    listAreaLayout->setContentsMargins(usersPageMargin, usersPageMargin, usersPageMargin,
                                       usersButtonBand);
    listAreaLayout->addWidget(listPage);
    m_states->addWidget(m_listArea);

    m_addButton = makeFloatingButton(QString::fromUtf16(addUserText), u"addUserButton"_s,
                                     glyph::personAdd, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);
    m_addButton->raise();

    connect(m_addButton, &QPushButton::clicked, this, &UserAdministrationScreen::openAddUserDialog);
    connect(m_list, &QListView::clicked, this, &UserAdministrationScreen::openRowMenu);
    connect(m_backUpButton, &QPushButton::clicked, m_recovery, &RecoveryActions::backUp);
    connect(m_restoreButton, &QPushButton::clicked, m_recovery, &RecoveryActions::restore);
    connect(m_recovery, &RecoveryActions::runningChanged, this,
            &UserAdministrationScreen::showRecoveryRunning);
    connect(m_recovery, &RecoveryActions::progressChanged, m_changeProgress,
            &QProgressBar::setValue);
    connect(m_recovery, &RecoveryActions::succeeded, this,
            [this](const QString& notice) { BriefNotice::post(this, notice); });
    connect(m_recovery, &RecoveryActions::failed, this,
            [this](const QString& message) { showMessage(message, true); });
}

void UserAdministrationScreen::reload() {
    const int generation = ++m_loadGeneration;
    m_states->setCurrentIndex(0);
    deliver(
        this, m_executor.run([client = m_client]() mutable { return client.listUsers(); }),
        [this, generation](std::vector<ManagedUser> users) {
            if (generation != m_loadGeneration)
                return;
            m_model->setUsers(std::move(users));
            m_states->setCurrentWidget(m_listArea);
        },
        [this, generation] {
            if (generation == m_loadGeneration)
                m_states->setCurrentWidget(m_loadFailed);
        });
}

void UserAdministrationScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opening the section loads the list; a window restored by the system does not.
    if (!event->spontaneous())
        reload();
}

void UserAdministrationScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

bool UserAdministrationScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openRowMenu(m_list->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UserAdministrationScreen::placeAddButton() {
    placeFloatingButton(m_addButton, usersPageMargin);
}

void UserAdministrationScreen::openAddUserDialog() {
    auto* dialog = new AddUserDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &AddUserDialog::requested, this, &UserAdministrationScreen::createUser);
    dialog->open();
}

void UserAdministrationScreen::openRowMenu(const QModelIndex& index) {
    if (m_changing || !index.isValid())
        return;
    const ManagedUser user = m_model->user(index);
    auto* menu = new QMenu(this);
    menu->setObjectName(u"userMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* toggle = menu->addAction(QString::fromUtf16(user.enabled ? disableText : enableText));
    toggle->setObjectName(u"toggleUserAction"_s);
    toggle->setData(QString::fromUtf16(toggleMenuValue));
    QAction* reset = menu->addAction(QString::fromUtf16(resetPasswordText));
    reset->setObjectName(u"resetPasswordAction"_s);
    reset->setData(QString::fromUtf16(resetMenuValue));
    connect(menu, &QMenu::triggered, this, [this, menu, user](QAction* action) {
        menu->close();
        const QString value = action->data().toString();
        if (value == toggleMenuValue)
            toggleUser(user);
        else if (value == resetMenuValue)
            openSetPasswordDialog(user);
    });
    // Right-aligned under the row's menu mark.
    const QRect mark = ManagedUserDelegate::menuMarkRect(m_list->visualRect(index));
    menu->popup(m_list->viewport()->mapToGlobal(
        QPoint(mark.right() - menu->sizeHint().width(), mark.bottom())));
}

void UserAdministrationScreen::openSetPasswordDialog(const ManagedUser& user) {
    auto* dialog = new SetPasswordDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &SetPasswordDialog::passwordChosen, this,
            [this, user](const QString& password) { setTemporaryPassword(user, password); });
    dialog->open();
}

void UserAdministrationScreen::createUser(const NewUserRequest& request) {
    // The e-mail is not stored: accounts have no place for it.
    runChange(m_executor.run([client = m_client, request]() mutable {
        return client.createUser(request.displayName, request.loginName, request.role,
                                 request.password);
    }),
              QString::fromUtf16(userCreatedMessage), QString::fromUtf16(userNotCreatedMessage));
}

void UserAdministrationScreen::toggleUser(const ManagedUser& user) {
    runChange(m_executor.run([client = m_client, user]() mutable {
        return client.updateUser(!user.enabled, user.userId);
    }),
              QString::fromUtf16(user.enabled ? userDisabledMessage : userEnabledMessage),
              QString::fromUtf16(accountStateNotChangedMessage));
}

void UserAdministrationScreen::setTemporaryPassword(const ManagedUser& user,
                                                    const QString& password) {
    runChange(m_executor.run([client = m_client, userId = user.userId, password]() mutable {
        client.setTemporaryPassword(password, userId);
    }),
              QString::fromUtf16(passwordSetPrefix) + user.displayName + u'.',
              QString::fromUtf16(passwordResetFailedMessage));
}

template <typename T>
void UserAdministrationScreen::runChange(QFuture<T> change, const QString& successMessage,
                                         const QString& failureMessage) {
    setChanging(true);
    deliver(
        this, std::move(change),
        [this, successMessage](auto&&...) {
            setChanging(false);
            showMessage(successMessage, false);
            reload();
        },
        [this, failureMessage] {
            // The client's own reason is not shown; the list stays as it was.
            setChanging(false);
            showMessage(failureMessage, true);
        });
}

void UserAdministrationScreen::setChanging(bool changing) {
    m_changing = changing;
    m_addButton->setEnabled(!changing);
    m_list->setEnabled(!changing);
    m_backUpButton->setEnabled(!changing);
    m_restoreButton->setEnabled(!changing);
    m_changeProgress->setVisible(changing);
}

// A backup or restore shows how far it has come; a change of an account only
// that it runs.
void UserAdministrationScreen::showRecoveryRunning(bool running, const QString& wording) {
    m_changeProgress->setRange(0, running ? 100 : 0);
    m_recoveryWording->setText(wording);
    m_recoveryWording->setVisible(running);
    if (running)
        m_message->hide();
    setChanging(running);
}

void UserAdministrationScreen::showMessage(const QString& message, bool failure) {
    m_message->setMessage(message, failure ? StatusKind::error : StatusKind::information);
    m_message->show();
}

} // namespace tolvane
