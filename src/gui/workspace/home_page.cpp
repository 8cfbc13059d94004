#include "gui/workspace/home_page.h"

#include "gui/widgets/centered_page.h"
#include "gui/widgets/material_icons.h"
#include "gui/widgets/narrow_stacking.h"
#include "gui/widgets/summary_card.h"
#include "gui/widgets/text_style.h"
#include "gui/workspace/workspace_texts.h"
#include "identity/local_identity.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {
constexpr int homeColumnWidth = 920;
constexpr int passwordCardWidth = 560;
// Below this width the summary cards stack instead of standing side by side.
constexpr int summaryWrapWidth = 640;
} // namespace

HomePage::HomePage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"homePage"_s);
    auto* column = new QWidget;

    m_overview = new QWidget(column);
    m_welcome = styledLabel(QString(), TextStyle::headline, u"welcomeHeading"_s, m_overview);
    m_welcome->setWordWrap(true);
    auto* choose = styledLabel(QString::fromUtf16(chooseWorkspaceText), TextStyle::secondary,
                               u"chooseWorkspaceLabel"_s, m_overview);
    choose->setWordWrap(true);
    m_status = new StatusCard(m_overview);
    m_status->setObjectName(u"statusCard"_s);
    m_status->hide();
    m_accountCard = new SummaryCard(u"signedInAccountCard"_s, glyph::person,
                                    QString::fromUtf16(signedInAccountLabel), m_overview);
    m_dataCard = new SummaryCard(u"applicationDataCard"_s, glyph::storage,
                                 QString::fromUtf16(applicationDataLabel), m_overview);
    m_dataCard->setLines(QString::fromUtf16(encryptedDatabaseText),
                         QString::fromUtf16(standaloneInstallationText));
    auto* summaries = new QBoxLayout(QBoxLayout::LeftToRight);
    summaries->setSpacing(16);
    summaries->addWidget(m_accountCard, 1);
    summaries->addWidget(m_dataCard, 1);
    stackWhenNarrow(this, summaries, summaryWrapWidth);

    auto* overviewLayout = new QVBoxLayout(m_overview);
    overviewLayout->setContentsMargins(0, 0, 0, 0);
    overviewLayout->setSpacing(12);
    overviewLayout->addWidget(m_welcome);
    overviewLayout->addWidget(choose);
    overviewLayout->addSpacing(12);
    overviewLayout->addWidget(m_status);
    overviewLayout->addLayout(summaries);

    // The password card keeps its own narrower width, centred in the column.
    m_passwordArea = new QWidget(column);
    m_passwordCard = new CardFrame(m_passwordArea);
    m_passwordCard->setObjectName(u"passwordFormCard"_s);
    m_passwordCard->setMaximumWidth(passwordCardWidth);
    m_passwordHeading =
        styledLabel(QString(), TextStyle::title, u"passwordFormHeading"_s, m_passwordCard);
    auto* cardLayout = new QVBoxLayout(m_passwordCard);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(20);
    cardLayout->addWidget(m_passwordHeading);
    auto* areaLayout = new QHBoxLayout(m_passwordArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addStretch(1);
    areaLayout->addWidget(m_passwordCard, 1000);
    areaLayout->addStretch(1);
    m_passwordArea->hide();

    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 8, 0, 8);
    columnLayout->addWidget(m_overview);
    columnLayout->addWidget(m_passwordArea);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centeredPage(column, homeColumnWidth, Qt::AlignTop, this));
}

void HomePage::setDataPlace(const QString& kind, const QString& place) {
    m_dataCard->setLines(kind, place);
}

void HomePage::setIdentity(const LocalIdentity& identity) {
    m_welcome->setText(QString::fromUtf16(welcomePrefix) + identity.displayName);
    m_accountCard->setLines(identity.displayName, identity.loginName);
}

void HomePage::setStatus(const std::optional<QString>& text, StatusKind kind) {
    m_status->setMessage(text.value_or(QString()), kind);
    m_status->setVisible(text.has_value());
}

PasswordChangeForm* HomePage::showPasswordForm(const QString& heading,
                                               PasswordChangeForm::SubmitOperation submit) {
    hidePasswordForm();
    m_passwordHeading->setText(heading);
    m_passwordForm = new PasswordChangeForm(std::move(submit), m_passwordCard);
    m_passwordCard->layout()->addWidget(m_passwordForm);
    m_overview->hide();
    m_passwordArea->show();
    m_passwordForm->setFocus();
    return m_passwordForm;
}

void HomePage::hidePasswordForm() {
    if (m_passwordForm) {
        // The form may be inside one of its own callbacks.
        m_passwordForm->hide();
        m_passwordForm->deleteLater();
        m_passwordForm = nullptr;
    }
    m_passwordArea->hide();
    m_overview->show();
}

} // namespace tolvane
