#pragma once

#include "gui/jobs/job_edit_screen.h"
#include "job_screens_support.h"

#include <QPointer>

namespace tolvane::test {

// Ada's deferred job 1000017 at her default property 12 Elm St ("Home"),
// billed to her PO box, which is her billing address but not a saved one. Her
// other property, 3 Lake Rd ("Cabin"), has a third address line, as does the
// job's own copy of each address.
struct AdaJob {
    explicit AdaJob(GuiFixture& fixture, int status = 1);
    JobSearchResult loaded() const { return {job, customer}; }

    Address elm;
    Address box;
    Address cabin;
    Customer customer;
    Job job;
};

// Job edit opened over a section, with what it reports as it leaves.
struct JobEditHarness : SectionWithPages {
    JobEditHarness(GuiFixture& fixture, JobSearchResult loaded);

    bool loading() const;
    QString message() const;
    bool shows(const QString& name) const;
    OutlinedDropDown* dropDown(const QString& name) const;
    QString statusShown() const;

    QPointer<JobEditScreen> screen;
    std::vector<bool> reported;
};

// The next status flow dialog of the screen, answered as a user would.
void answerDateDialog(QWidget* screen, bool confirm);
void answerPeriodDialog(QWidget* screen, bool confirm);

// Waits until the harness's job has loaded.
void waitLoaded(JobEditHarness& harness);

} // namespace tolvane::test
