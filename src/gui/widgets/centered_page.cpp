#include "gui/widgets/centered_page.h"

#include "gui/widgets/title_bar.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvane {

QScrollArea* centeredPage(QWidget* content, int maximumWidth, Qt::Alignment vertical,
                          QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);

    auto* page = new QWidget(area);
    page->setAutoFillBackground(false);
    content->setMaximumWidth(maximumWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    // The content's column takes nearly all the width until the content reaches
    // its maximum; the equal empty columns beside it then centre it.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->addWidget(content, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1000);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(0, vertical == Qt::AlignTop ? 0 : 1);
    grid->setRowStretch(2, 1);
    area->setWidget(page);
    return area;
}

void setTitledCenteredLayout(QWidget* page, const QString& title, QWidget* content,
                             int maximumWidth) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar(title, page));
    layout->addWidget(centeredPage(content, maximumWidth, Qt::AlignVCenter, page), 1);
}

} // namespace tolvane
