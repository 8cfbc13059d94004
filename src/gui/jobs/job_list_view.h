#pragma once

class QWidget;

namespace tolvane {

class ActivatingListView;
class JobListModel;

// The job list's view over its model: painted rows, laid out in slices so
// that a large result never holds the window up for long.
ActivatingListView* makeJobListView(JobListModel* model, QWidget* parent);

} // namespace tolvane
