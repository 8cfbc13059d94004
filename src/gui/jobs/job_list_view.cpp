#include "gui/jobs/job_list_view.h"

#include "gui/jobs/job_list_model.h"
#include "gui/widgets/activating_list_view.h"
#include "gui/widgets/list_row_delegate.h"
#include "gui/widgets/material_icons.h"

using namespace Qt::StringLiterals;

namespace tolvane {

ActivatingListView* makeJobListView(JobListModel* model, QWidget* parent) {
    auto* list = new ActivatingListView(parent);
    list->setObjectName(u"jobList"_s);
    list->setModel(model);
    list->setItemDelegate(new ListRowDelegate(glyph::repairKit, list));
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(200);
    return list;
}

} // namespace tolvane
