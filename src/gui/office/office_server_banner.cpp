#include "gui/office/office_server_banner.h"

#include "gui/deliver.h"
#include "gui/office/office_texts.h"
#include "gui/pages/office_server_link.h"
#include "gui/widgets/buttons.h"
#include "gui/widgets/status_card.h"
#include "platform/text_constant.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

using namespace Qt::StringLiterals;

OfficeServerBanner::OfficeServerBanner(OfficeServerLink& link, QWidget* parent)
    : QWidget(parent)
    , m_link(link)
    , m_retry(
          makeButton(text(retryServerText), u"retryServerButton"_s, ButtonKind::outlined, this)) {
    setObjectName(u"officeServerBanner"_s);
    auto* card = new StatusCard(this);
    card->setMessage(text(officeServerUnreachableMessage), StatusKind::error);
    static_cast<QBoxLayout*>(card->layout())->addWidget(m_retry, 0, Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(card);
    OfficeServerWatch& watch = m_link.serverWatch();
    setVisible(!watch.reachable());
    connect(&watch, &OfficeServerWatch::reachabilityChanged, this,
            [this](bool reachable) { setVisible(!reachable); });
    connect(m_retry, &QPushButton::clicked, this, &OfficeServerBanner::retry);
}

void OfficeServerBanner::retry() {
    m_retry->setEnabled(false);
    m_retry->setText(text(retryingServerText));
    deliver(this, m_link.retryServer(), [this] {
        m_retry->setEnabled(true);
        m_retry->setText(text(retryServerText));
    });
}

} // namespace tolvane
