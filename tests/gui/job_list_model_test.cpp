#include "gui/jobs/job_list_model.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;

// The job list's model read a page at a time: the view's fetchMore asks for
// the page after the last row, a page that arrives is appended, and a page
// read for a search the list no longer shows is dropped.
namespace {

JobSearchResult listedJob(int number) {
    JobSearchResult result;
    result.job.job_id = u"j-%1"_s.arg(number);
    result.job.job_number = QString::number(1000000 + number);
    result.customer.first_name = u"Ada"_s;
    result.customer.last_name = u"Lovelace"_s;
    return result;
}

// Jobs first to last, and the position after the last when more follow.
JobSearchPage pageOfJobs(int first, int last, bool more) {
    JobSearchPage page;
    for (int number = first; number <= last; ++number)
        page.results.push_back(listedJob(number));
    if (more)
        page.next = JobSearchPosition{u"2025-01-10T09:00:00.000Z"_s, u"j-%1"_s.arg(last)};
    return page;
}

QStringList listedTitles(const JobListModel& model) {
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.index(row).data().toString();
    return titles;
}

QStringList titlesOf(int first, int last) {
    QStringList titles;
    for (int number = first; number <= last; ++number)
        titles << QString::number(1000000 + number) + u" — Ada Lovelace"_s;
    return titles;
}

} // namespace

class JobListModelTest : public QObject {
    Q_OBJECT

private slots:
    void fetchMoreAppendsPagesUntilTheLast() {
        JobListModel model;
        QSignalSpy wanted(&model, &JobListModel::pageWanted);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.setFirstPage(7, pageOfJobs(1, 3, true));
        QCOMPARE(listedTitles(model), titlesOf(1, 3));
        QVERIFY(model.canFetchMore({}));
        QVERIFY(!model.complete());

        model.fetchMore({});
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(wanted.at(0).at(0).toInt(), 7);
        QCOMPARE(wanted.at(0).at(1).value<JobSearchPosition>(),
                 (JobSearchPosition{u"2025-01-10T09:00:00.000Z"_s, u"j-3"_s}));
        // Asked once until it arrives, however often the view asks.
        QVERIFY(!model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(wanted.count(), 1);

        // What an export took before the page arrived stays as it was.
        const JobListRows taken = model.rows();
        model.appendPage(7, pageOfJobs(4, 6, true));
        QCOMPARE(listedTitles(model), titlesOf(1, 6));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 3);
        QCOMPARE(inserted.at(0).at(2).toInt(), 5);
        QCOMPARE(taken.size(), std::size_t{3});
        QCOMPARE(taken[2].job.job_id, u"j-3"_s);
        QCOMPARE(model.rows()[5].job.job_id, u"j-6"_s);

        model.fetchMore({});
        QCOMPARE(wanted.count(), 2);
        QCOMPARE(wanted.at(1).at(1).value<JobSearchPosition>().job_id, u"j-6"_s);
        model.appendPage(7, pageOfJobs(7, 7, false));
        QCOMPARE(listedTitles(model), titlesOf(1, 7));
        QVERIFY(model.complete());
        QVERIFY(!model.canFetchMore({}));
    }

    void aPageOfAnOlderSearchIsDropped() {
        JobListModel model;
        QSignalSpy wanted(&model, &JobListModel::pageWanted);
        model.setFirstPage(1, pageOfJobs(1, 2, true));
        model.fetchMore({});
        QCOMPARE(wanted.count(), 1);

        // A newer search lists its first page and asks for its next before
        // the older page arrives.
        model.setFirstPage(2, pageOfJobs(10, 11, true));
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(wanted.count(), 2);
        QCOMPARE(wanted.at(1).at(0).toInt(), 2);
        QCOMPARE(wanted.at(1).at(1).value<JobSearchPosition>().job_id, u"j-11"_s);
        model.appendPage(1, pageOfJobs(3, 4, false));
        QCOMPARE(listedTitles(model), titlesOf(10, 11));
        QVERIFY(!model.complete());

        model.appendPage(2, pageOfJobs(12, 12, false));
        QCOMPARE(listedTitles(model), titlesOf(10, 12));
        QVERIFY(model.complete());
    }
};

TOLVANE_TEST_CLASS(JobListModelTest)
#include "job_list_model_test.moc"
