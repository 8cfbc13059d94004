#include "billing_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;
using namespace std::chrono;

namespace {

QStringList listedIds(BillingFixture& fixture, const QString& jobId) {
    QStringList ids;
    for (const BillingEntry& entry : fixture.repository.listBillingEntries(jobId))
        ids << entry.entryId;
    return ids;
}

QString invoiceRow(BillingFixture& fixture, const QString& invoiceId) {
    return fixture.connection()
        .queryOne("SELECT * FROM invoice WHERE invoice_id = ?;", {invoiceId},
                  [](const SqlRow& row) { return QString::fromStdString(row.toJson().dump()); })
        .value_or(QString());
}

} // namespace

class LedgerTest : public QObject {
    Q_OBJECT

private slots:
    void newEntryThenRewriteAreAuditedWithWholeRows() {
        BillingFixture fixture;
        const BillingEntry entry =
            fixture.book(u"e1"_s, adaJob, 12000, BillingAccount::customer, true, u"Labor Charge"_s);
        const QString savedAt = instantText(fixture.clock.now());
        auto audits = fixture.audits();
        QCOMPARE(audits.size(), std::size_t(1));
        QCOMPARE(audits[0].recordType, u"billing_entry"_s);
        QCOMPARE(audits[0].recordId, u"e1"_s);
        QCOMPARE(audits[0].jobId, std::optional(adaJob));
        QCOMPARE(audits[0].payerKey, QString());
        QCOMPARE(audits[0].action, u"created"_s);
        QCOMPARE(audits[0].actor, u"user-ada"_s);
        QCOMPARE(audits[0].actionTimeMs, millisecondTime(fixture.clock.now()));
        QCOMPARE(audits[0].beforeJson, QString());
        QCOMPARE(audits[0].afterJson,
                 uR"({"entry_id":"e1","job_id":"j-ada-1","entry_date":"2025-03-05",)"
                 uR"("account":"customer","category":"Labor Charge","description":"Visit",)"
                 uR"("amount_cents":12000,"cost_cents":0,"reference":"","created_at":"%1",)"
                 uR"("updated_at":"%1","taxable":1})"_s.arg(savedAt));
        QCOMPARE(audits[0].originNodeId,
                 *fixture.connection().queryOne(
                     "SELECT metadata_value FROM application_metadata WHERE metadata_key ="
                     " 'event.origin_node_id';",
                     {}, [](const SqlRow& row) { return row.text("metadata_value"); }));

        // The rewrite may not move the entry to another job or change when it
        // was first saved.
        fixture.clock.advance(hours(1));
        fixture.repository.setActingUser(u"user-grace"_s);
        BillingEntry rewritten = entry;
        rewritten.jobId = QString::fromUtf16(adaSecondJobId);
        rewritten.entryDate = QDate(2025, 3, 4);
        rewritten.account = BillingAccount::agency;
        rewritten.category = u"Parts"_s;
        rewritten.description = u"Pump"_s;
        rewritten.amountCents = 15000;
        rewritten.costCents = 2500;
        rewritten.reference = u"WO-7"_s;
        rewritten.taxable = false;
        rewritten.createdAt = fixture.clock.now();
        rewritten.updatedAt = fixture.clock.now();
        fixture.repository.saveBillingEntry(rewritten);

        const QString rewrittenAt = instantText(fixture.clock.now());
        const QString stored =
            uR"({"entry_id":"e1","job_id":"j-ada-1","entry_date":"2025-03-04",)"
            uR"("account":"agency","category":"Parts","description":"Pump","amount_cents":15000,)"
            uR"("cost_cents":2500,"reference":"WO-7","created_at":"%1","updated_at":"%2",)"
            uR"("taxable":0})"_s.arg(savedAt, rewrittenAt);
        QCOMPARE(fixture.rows("SELECT * FROM billing_entry;"), QStringList{stored});
        audits = fixture.audits();
        QCOMPARE(audits.size(), std::size_t(2));
        QCOMPARE(audits[1].action, u"updated"_s);
        QCOMPARE(audits[1].actor, u"user-grace"_s);
        QCOMPARE(audits[1].jobId, std::optional(adaJob));
        QCOMPARE(audits[1].beforeJson, audits[0].afterJson);
        QCOMPARE(audits[1].afterJson, stored);
        QCOMPARE(audits[1].originNodeId, audits[0].originNodeId);

        BillingEntry listed = rewritten;
        listed.jobId = adaJob;
        listed.createdAt = entry.createdAt;
        QCOMPARE(fixture.repository.listBillingEntries(adaJob), std::vector<BillingEntry>{listed});
        QVERIFY(fixture.repository.listBillingEntries(rewritten.jobId).empty());
    }

    void listsNewestDateFirstThenNewestSaved() {
        BillingFixture fixture;
        fixture.setLocalDay(QDate(2025, 3, 1));
        fixture.book(u"e-old"_s, adaJob, 100);
        fixture.setLocalDay(QDate(2025, 3, 5));
        fixture.book(u"e-new"_s, adaJob, 100);
        fixture.clock.set(localNoon(QDate(2025, 3, 1)) + hours(3));
        fixture.book(u"e-old-later"_s, adaJob, 100);
        fixture.book(u"e-other-job"_s, QString::fromUtf16(adaSecondJobId), 100);
        QCOMPARE(listedIds(fixture, adaJob),
                 (QStringList{u"e-new"_s, u"e-old-later"_s, u"e-old"_s}));
        QVERIFY(fixture.repository.listBillingEntries(u"no-such-job"_s).empty());
    }

    // Instants are stored to the millisecond, so text order is time order:
    // entries saved within one millisecond tie and fall to their identifiers.
    void entriesOfOneMillisecondListInOrder() {
        BillingFixture fixture;
        const Instant at = instant(u"2025-03-05T18:07:09.120Z");
        for (const auto& [entryId, after] :
             {std::pair(u"e1"_s, microseconds(0)), std::pair(u"e2"_s, microseconds(456)),
              std::pair(u"e3"_s, microseconds(1000))}) {
            fixture.clock.set(at + after);
            fixture.book(entryId, adaJob, 100);
        }
        QCOMPARE(listedIds(fixture, adaJob), (QStringList{u"e3"_s, u"e2"_s, u"e1"_s}));
        QCOMPARE(
            fixture.rows("SELECT entry_id, created_at, updated_at FROM billing_entry ORDER BY"
                         " entry_id;"),
            (QStringList{
                uR"({"entry_id":"e1","created_at":"2025-03-05T18:07:09.120Z","updated_at":"2025-03-05T18:07:09.120Z"})"_s,
                uR"({"entry_id":"e2","created_at":"2025-03-05T18:07:09.120Z","updated_at":"2025-03-05T18:07:09.120Z"})"_s,
                uR"({"entry_id":"e3","created_at":"2025-03-05T18:07:09.121Z","updated_at":"2025-03-05T18:07:09.121Z"})"_s}));
    }

    void deletionIsAuditedAndAMissingEntryIsQuiet() {
        BillingFixture fixture;
        fixture.book(u"e1"_s, adaJob, 100);
        const QStringList before = fixture.dump();
        fixture.repository.deleteBillingEntry(u"e-missing"_s);
        QCOMPARE(fixture.dump(), before);

        fixture.repository.deleteBillingEntry(u"e1"_s);
        QVERIFY(fixture.repository.listBillingEntries(adaJob).empty());
        const auto audits = fixture.audits();
        QCOMPARE(audits.size(), std::size_t(2));
        QCOMPARE(audits[1].action, u"deleted"_s);
        QCOMPARE(audits[1].jobId, std::optional(adaJob));
        QCOMPARE(audits[1].beforeJson, audits[0].afterJson);
        QCOMPARE(audits[1].afterJson, QString());
    }

    // On a shared server another desk may rewrite or delete the entry between
    // the first look and the deletion: the audit holds the entry as it was
    // deleted, and nothing is audited when the other desk deleted it first.
    void deletionAuditsTheEntryAsItWasDeleted_data() {
        QTest::addColumn<bool>("deletedMeanwhile");
        QTest::newRow("rewritten meanwhile") << false;
        QTest::newRow("deleted meanwhile") << true;
    }
    void deletionAuditsTheEntryAsItWasDeleted() {
        QFETCH(bool, deletedMeanwhile);
        BillingFixture fixture;
        BillingEntry entry = fixture.book(u"e1"_s, adaJob, 100);
        AnotherDeskFirst desk(engineSource(fixture.database, fixture.office));
        SqlCipherCustomerJobRepository thisDesk(desk, fixture.clock);
        thisDesk.setActingUser(u"user-grace"_s);
        desk.beforeNextTransaction([&] {
            if (deletedMeanwhile) {
                fixture.repository.deleteBillingEntry(u"e1"_s);
                return;
            }
            entry.amountCents = 250;
            fixture.repository.saveBillingEntry(entry);
        });

        thisDesk.deleteBillingEntry(u"e1"_s);
        QVERIFY(desk.changed());
        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM billing_entry;"), 0);
        const auto audits = fixture.audits();
        if (deletedMeanwhile) {
            QCOMPARE(fixture.auditActions(),
                     (QStringList{u"billing_entry created"_s, u"billing_entry deleted"_s}));
            QCOMPARE(audits[1].actor, u"user-ada"_s);
        } else {
            QCOMPARE(fixture.auditActions(),
                     (QStringList{u"billing_entry created"_s, u"billing_entry updated"_s,
                                  u"billing_entry deleted"_s}));
            QCOMPARE(member(audits[2].beforeJson, "amount_cents"), u"250"_s);
            QCOMPARE(audits[2].beforeJson, audits[1].afterJson);
            QCOMPARE(audits[2].actor, u"user-grace"_s);
        }
    }

    // The billing screen names the entry's updated_at as it listed it. When
    // another desk rewrites or deletes the entry before this desk's
    // transaction begins, an edit or a deletion is refused and writes
    // nothing.
    void aChangeOfAnOpenedEntryRefusesAnotherDesksWrite_data() {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("meanwhile");
        for (const bool deleting : {false, true}) {
            for (const QString& meanwhile : {u"nothing"_s, u"rewritten"_s, u"deleted"_s}) {
                QTest::newRow(qPrintable((deleting ? u"delete, "_s : u"edit, "_s) + meanwhile))
                    << deleting << meanwhile;
            }
        }
    }
    void aChangeOfAnOpenedEntryRefusesAnotherDesksWrite() {
        QFETCH(bool, deleting);
        QFETCH(QString, meanwhile);
        BillingFixture fixture;
        // Billed on a draft, so a change reaches the invoice too.
        const BillingEntry opened = fixture.book(u"e1"_s, adaJob, 10000);
        fixture.insertDraft(u"i-draft"_s, adaJob, BillingAccount::customer, 0, {u"e1"_s});
        AnotherDeskFirst desk(engineSource(fixture.database, fixture.office));
        SqlCipherCustomerJobRepository thisDesk(desk, fixture.clock);
        thisDesk.setActingUser(u"user-grace"_s);
        QStringList afterTheOtherDesk;
        desk.beforeNextTransaction([&] {
            fixture.clock.advance(minutes(1));
            if (meanwhile == u"rewritten"_s) {
                BillingEntry other = opened;
                other.amountCents = 25000;
                other.updatedAt = fixture.clock.now();
                fixture.repository.saveBillingEntry(other);
            } else if (meanwhile == u"deleted"_s) {
                fixture.repository.deleteBillingEntry(u"e1"_s);
            }
            fixture.clock.advance(minutes(1));
            afterTheOtherDesk = fixture.dump();
        });
        BillingEntry edited = opened;
        edited.amountCents = 12000;
        edited.updatedAt = opened.updatedAt + hours(1);
        const auto change = [&] {
            if (deleting)
                thisDesk.deleteBillingEntry(u"e1"_s, opened.updatedAt);
            else
                thisDesk.saveBillingEntry(edited, opened.updatedAt);
        };

        if (meanwhile == u"nothing"_s) {
            change();
            QVERIFY(desk.changed());
            QCOMPARE(fixture.repository.listBillingEntries(adaJob),
                     deleting ? std::vector<BillingEntry>{} : std::vector<BillingEntry>{edited});
            return;
        }
        try {
            change();
            QFAIL("a change over another desk's write was written");
        } catch (const StateError& error) {
            QCOMPARE(error.sentence(),
                     u"This entry was changed at another desk. Reload it to see the changes."_s);
        }
        QVERIFY(desk.changed());
        QCOMPARE(fixture.dump(), afterTheOtherDesk);
    }

    void draftLinesFollowEditsOfTheirEntries_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("taxable");
        QTest::addColumn<qint64>("lineTax");
        QTest::newRow("100.5 rounds up") << qint64(1005) << true << qint64(101);
        QTest::newRow("-100.5 rounds down") << qint64(-1005) << true << qint64(-101);
        QTest::newRow("not taxable") << qint64(1005) << false << qint64(0);
    }
    void draftLinesFollowEditsOfTheirEntries() {
        QFETCH(qint64, amount);
        QFETCH(bool, taxable);
        QFETCH(qint64, lineTax);
        BillingFixture fixture;
        BillingEntry edited = fixture.book(u"e1"_s, adaJob, 1000, BillingAccount::customer, true);
        fixture.book(u"e2"_s, adaJob, 500);
        fixture.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 1000, {u"e1"_s, u"e2"_s});
        const QString draftBefore = invoiceRow(fixture, u"d1"_s);

        fixture.clock.advance(minutes(5));
        edited.amountCents = amount;
        edited.taxable = taxable;
        edited.category = u"Parts"_s;
        edited.description = u"Pump"_s;
        edited.updatedAt = fixture.clock.now();
        fixture.repository.saveBillingEntry(edited);

        QCOMPARE(fixture.rows("SELECT category, description, amount_cents, taxable, tax_cents"
                              " FROM invoice_line WHERE source_entry_id = 'e1';"),
                 QStringList{uR"({"category":"Parts","description":"Pump","amount_cents":%1,)"
                             uR"("taxable":%2,"tax_cents":%3})"_s.arg(amount)
                                 .arg(taxable ? 1 : 0)
                                 .arg(lineTax)});
        QCOMPARE(fixture.rows("SELECT subtotal_cents, tax_cents, total_cents, updated_at FROM"
                              " invoice WHERE invoice_id = 'd1';"),
                 QStringList{uR"({"subtotal_cents":%1,"tax_cents":%2,"total_cents":%3,)"
                             uR"("updated_at":"%4"})"_s.arg(amount + 500)
                                 .arg(lineTax)
                                 .arg(amount + 500 + lineTax)
                                 .arg(instantText(fixture.clock.now()))});
        const auto audits = fixture.audits();
        QCOMPARE(fixture.auditActions().mid(2),
                 (QStringList{u"invoice draft_entry_updated"_s, u"billing_entry updated"_s}));
        const AuditRow& draftAudit = audits[2];
        QCOMPARE(draftAudit.recordId, u"d1"_s);
        QCOMPARE(draftAudit.jobId, std::optional(adaJob));
        QCOMPARE(draftAudit.payerKey, u"customer:c-ada"_s);
        QCOMPARE(draftAudit.beforeJson, draftBefore);
        QCOMPARE(draftAudit.afterJson, invoiceRow(fixture, u"d1"_s));
    }

    void deletingAnEntryShrinksOrRemovesItsDraft_data() {
        QTest::addColumn<bool>("secondLine");
        QTest::newRow("another line stays") << true;
        QTest::newRow("the only line") << false;
    }
    void deletingAnEntryShrinksOrRemovesItsDraft() {
        QFETCH(bool, secondLine);
        BillingFixture fixture;
        fixture.book(u"e1"_s, adaJob, 1000, BillingAccount::customer, true);
        fixture.book(u"e2"_s, adaJob, 505, BillingAccount::customer, true);
        fixture.insertDraft(u"d1"_s, adaJob, BillingAccount::customer, 1000,
                            secondLine ? QStringList{u"e1"_s, u"e2"_s} : QStringList{u"e1"_s});
        const QString draftBefore = invoiceRow(fixture, u"d1"_s);

        fixture.repository.deleteBillingEntry(u"e1"_s);

        QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM billing_entry WHERE entry_id ="
                               " 'e1';"),
                 0);
        const auto audits = fixture.audits();
        const AuditRow& draftAudit = audits[2];
        QCOMPARE(draftAudit.beforeJson, draftBefore);
        QCOMPARE(draftAudit.payerKey, u"customer:c-ada"_s);
        if (secondLine) {
            QCOMPARE(fixture.auditActions().mid(2),
                     (QStringList{u"invoice draft_entry_removed"_s, u"billing_entry deleted"_s}));
            QCOMPARE(fixture.rows("SELECT source_entry_id, position FROM invoice_line;"),
                     QStringList{uR"({"source_entry_id":"e2","position":1})"_s});
            QCOMPARE(fixture.rows("SELECT subtotal_cents, tax_cents, total_cents FROM invoice;"),
                     QStringList{uR"({"subtotal_cents":505,"tax_cents":51,"total_cents":556})"_s});
            QCOMPARE(draftAudit.afterJson, invoiceRow(fixture, u"d1"_s));
        } else {
            QCOMPARE(fixture.auditActions().mid(2),
                     (QStringList{u"invoice draft_deleted_empty"_s, u"billing_entry deleted"_s}));
            QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM invoice;"), 0);
            QCOMPARE(fixture.count("SELECT COUNT(*) AS value FROM invoice_line;"), 0);
            QCOMPARE(draftAudit.afterJson, QString());
        }
    }

    void anEntryOnNoInvoiceMovesToTheOtherAccount() {
        BillingFixture fixture;
        BillingEntry entry = fixture.book(u"e1"_s, adaJob, 1000);
        entry.account = BillingAccount::agency;
        fixture.repository.saveBillingEntry(entry);
        QCOMPARE(fixture.repository.listBillingEntries(adaJob).at(0).account,
                 BillingAccount::agency);
    }
};

TOLVANE_TEST_CLASS(LedgerTest)
#include "ledger_test.moc"
