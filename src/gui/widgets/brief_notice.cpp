#include "gui/widgets/brief_notice.h"

#include "gui/widgets/theme_colors.h"

#include <QEvent>
#include <QTimer>

namespace tolvane {

using namespace Qt::StringLiterals;

namespace {
constexpr int bottomMargin = 24;
constexpr int noticeWidth = 560;
} // namespace

BriefNotice::BriefNotice(QWidget* window, const QString& text)
    : QLabel(text, window) {
    setObjectName(u"briefNotice"_s);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(
        u"QLabel { background: %1; color: %2; border-radius: 4px; padding: 14px 16px; }"_s.arg(
            theme::inverseSurface().name(), theme::inverseOnSurface().name()));
    window->installEventFilter(this);
}

BriefNotice* BriefNotice::post(QWidget* host, const QString& text, int milliseconds) {
    QWidget* window = host->window();
    for (BriefNotice* earlier : window->findChildren<BriefNotice*>(Qt::FindDirectChildrenOnly))
        earlier->deleteLater();
    auto* notice = new BriefNotice(window, text);
    notice->place();
    notice->show();
    notice->raise();
    QTimer::singleShot(milliseconds, notice, &QObject::deleteLater);
    return notice;
}

void BriefNotice::place() {
    const QWidget* window = parentWidget();
    const int width = std::min(noticeWidth, window->width() - 2 * bottomMargin);
    setFixedWidth(std::max(width, 0));
    // The style sheet's padding counts only once the notice is polished.
    ensurePolished();
    const int height = heightForWidth(this->width());
    setGeometry((window->width() - this->width()) / 2, window->height() - height - bottomMargin,
                this->width(), height);
}

bool BriefNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

} // namespace tolvane
