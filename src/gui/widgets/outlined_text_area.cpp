#include "gui/widgets/outlined_text_area.h"

#include "gui/widgets/outlined_frame.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace tolvane {
namespace {

using namespace Qt::StringLiterals;

constexpr int areaVerticalPadding = 8;

} // namespace

OutlinedTextArea::OutlinedTextArea(const QString& objectName, const QString& label,
                                   int visibleLines, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_visibleLines(visibleLines)
    , m_input(new QPlainTextEdit(this)) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(m_input);

    m_input->setObjectName(u"input"_s);
    m_input->setAccessibleName(label);
    m_input->setFrameShape(QFrame::NoFrame);
    m_input->setTabChangesFocus(true);
    m_input->setStyleSheet(u"QPlainTextEdit { border: none; background: transparent; }"_s);
    m_input->document()->setDocumentMargin(0);
    m_input->installEventFilter(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(outlined_frame::horizontalPadding,
                            static_cast<int>(outlined_frame::notchHeight(this)) +
                                areaVerticalPadding,
                            4, areaVerticalPadding);
    row->addWidget(m_input, 1);
}

QSize OutlinedTextArea::sizeHint() const {
    const int lines = QFontMetrics(m_input->font()).lineSpacing() * m_visibleLines;
    return {280, static_cast<int>(outlined_frame::notchHeight(this)) + lines +
                     2 * areaVerticalPadding + 8};
}

QSize OutlinedTextArea::minimumSizeHint() const {
    return {outlined_frame::minimumWidthFor(this, m_label), sizeHint().height()};
}

void OutlinedTextArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    outlined_frame::paint(painter, this, m_label, m_input->hasFocus());
}

bool OutlinedTextArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_input)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            emit submitted();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
