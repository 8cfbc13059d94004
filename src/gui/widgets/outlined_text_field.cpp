#include "gui/widgets/outlined_text_field.h"

#include "gui/widgets/outlined_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace tolvane {
namespace {

using namespace Qt::StringLiterals;

} // namespace

OutlinedTextField::OutlinedTextField(const QString& objectName, const QString& label,
                                     QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_input(new QLineEdit(this))
    , m_row(new QHBoxLayout(this)) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(m_input);

    m_input->setObjectName(u"input"_s);
    m_input->setAccessibleName(label);
    m_input->setFrame(false);
    m_input->setMinimumHeight(outlined_frame::inputHeight);
    // The outline is painted by the field; the line edit only carries the text.
    m_input->setStyleSheet(u"QLineEdit { border: none; background: transparent; padding: 0px; }"_s);
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::returnPressed, this, &OutlinedTextField::submitted);

    const int top = static_cast<int>(outlined_frame::notchHeight(this));
    m_row->setContentsMargins(outlined_frame::horizontalPadding, top, 4, 2);
    m_row->setSpacing(0);
    m_row->addWidget(m_input, 1);
}

void OutlinedTextField::addTrailingWidget(QWidget* widget) {
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

QSize OutlinedTextField::sizeHint() const {
    return {280, outlined_frame::singleLineHeight(this)};
}

QSize OutlinedTextField::minimumSizeHint() const {
    return {outlined_frame::minimumWidthFor(this, m_label), sizeHint().height()};
}

void OutlinedTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    outlined_frame::paint(painter, this, m_label, m_input->hasFocus());
}

bool OutlinedTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
