#include "gui/pages/page_stack.h"

#include "gui/widgets/material_icons.h"
#include "gui/widgets/text_style.h"
#include "gui/widgets/theme_colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {

using namespace Qt::StringLiterals;

StackedPage::StackedPage(const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
    , m_title(styledLabel(title, TextStyle::title, u"pageTitleLabel"_s, this)) {
    setObjectName(objectName);
    m_back->setObjectName(u"backButton"_s);
    m_back->setToolTip(QString::fromUtf16(backTooltip));
    m_back->setAccessibleName(QString::fromUtf16(backTooltip));
    m_back->setIcon(materialIcon(glyph::arrowBack, theme::onSurface()));
    m_back->setIconSize(QSize(24, 24));
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QToolButton::clicked, this, [this] { goBack(); });

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 24, 4);
    header->setSpacing(8);
    header->addWidget(m_back);
    header->addWidget(m_title, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
}

QString StackedPage::title() const {
    return m_title->text();
}

void StackedPage::setBody(QWidget* body) {
    body->setParent(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(body, 1);
}

void StackedPage::setTitle(const QString& title) {
    m_title->setText(title);
}

void StackedPage::setBackEnabled(bool enabled) {
    m_back->setEnabled(enabled);
    if (m_writing == !enabled)
        return;
    m_writing = !enabled;
    emit writingChanged();
}

void StackedPage::leave() {
    if (m_left)
        return;
    m_left = true;
    emit leaving();
}

void StackedPage::goBack() {
    leave();
}

PageStack::PageStack(QWidget* base, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QStackedLayout(this))
    , m_base(base) {
    setObjectName(u"pageStack"_s);
    m_layout->addWidget(base);
}

void PageStack::push(StackedPage* page) {
    m_focusBefore.emplace_back(QApplication::focusWidget());
    m_pages.push_back(page);
    m_layout->addWidget(page);
    m_layout->setCurrentWidget(page);
    connect(page, &StackedPage::leaving, this, [this, page] { remove(page); });
    connect(page, &StackedPage::writingChanged, this, &PageStack::updateWriting);
    page->setFocus();
    if (m_pages.size() == 1)
        emit pagesChanged(true);
    updateWriting();
}

void PageStack::remove(StackedPage* page) {
    const auto found = std::find(m_pages.begin(), m_pages.end(), page);
    if (found == m_pages.end())
        return;
    const auto first = static_cast<std::size_t>(found - m_pages.begin());
    // Pages opened from this one go with it; their openers are gone.
    QPointer<QWidget> focus = m_focusBefore[first];
    for (std::size_t index = m_pages.size(); index > first; --index) {
        StackedPage* leaving = m_pages[index - 1];
        m_layout->removeWidget(leaving);
        leaving->hide();
        // It may be inside its own signal.
        leaving->deleteLater();
    }
    m_pages.resize(first);
    m_focusBefore.resize(first);
    m_layout->setCurrentWidget(m_pages.empty() ? m_base : m_pages.back());
    returnFocus(focus);
    if (m_pages.empty())
        emit pagesChanged(false);
    updateWriting();
}

void PageStack::updateWriting() {
    const bool writing = std::any_of(m_pages.begin(), m_pages.end(),
                                     [](const StackedPage* page) { return page->writing(); });
    if (writing == m_writing)
        return;
    m_writing = writing;
    emit writingChanged(writing);
}

void PageStack::returnFocus(QWidget* opener) {
    // Shown as far as its window goes: the window itself may be hidden.
    const auto usable = [](const QWidget* widget) {
        return widget->isEnabled() && widget->isVisibleTo(widget->window());
    };
    // The opener may be hidden or off while its section reads again.
    if (opener && usable(opener)) {
        opener->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* area = m_pages.empty() ? m_base : m_pages.back();
    for (QWidget* widget = area->nextInFocusChain(); widget != area;
         widget = widget->nextInFocusChain()) {
        if (area->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) &&
            usable(widget)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    area->setFocus(Qt::OtherFocusReason);
}

} // namespace tolvane
