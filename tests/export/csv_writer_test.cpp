#include "export/csv_writer.h"
#include "platform/errors.h"
#include "support/csv_reader.h"
#include "support/file_bytes.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace tolvane;
using namespace tolvane::test;

namespace {

using Records = std::vector<QStringList>;

// Every entry of the folder, hidden ones included: a temporary file left
// behind shows here.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

void writeFile(const QString& path, const Records& records) {
    CsvFile file(path);
    for (const QStringList& record : records)
        file.writeRecord(record);
    file.commit();
}

} // namespace

class CsvWriterTest : public QObject {
    Q_OBJECT

private slots:
    void fieldsComeBackAsWritten_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << QStringList{u"10001"_s, u"Ada Lovelace"_s};
        QTest::newRow("comma") << QStringList{u"Springfield, IL"_s, u"x"_s};
        QTest::newRow("quotes") << QStringList{u"The \"big\" one"_s, u"\""_s, u"\"\""_s};
        QTest::newRow("line breaks")
            << QStringList{u"first\r\nsecond"_s, u"lone\nLF"_s, u"lone\rCR"_s, u"ends\r\n"_s};
        QTest::newRow("non-ASCII letters")
            << QStringList{u"Zoë Ørsted"_s, u"Łódź – 東京"_s, u"naïve café 😀"_s};
        QTest::newRow("plain numbers and signs inside")
            << QStringList{u"-2"_s, u"-12.50"_s, u"a=b"_s};
        QTest::newRow("empty and blank") << QStringList{QString(), u" "_s, u" padded "_s};
        QTest::newRow("one empty field") << QStringList{QString()};
    }

    void fieldsComeBackAsWritten() {
        QFETCH(QStringList, fields);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"out.csv"_s);
        const Records written{{u"Header"_s, u"Other"_s}, fields, {u"last"_s}};
        writeFile(path, written);

        const QByteArray bytes = readFileBytes(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        const std::optional<Records> read = readCsvFile(bytes);
        QVERIFY(read);
        QCOMPARE(*read, written);
    }

    // A spreadsheet runs a cell that starts like a formula; an apostrophe in
    // front makes it text. Amounts as the exports write them stay numbers.
    void formulaStartsAreWrittenAsText_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("read");
        QTest::newRow("equals") << u"=HYPERLINK(\"http://x\",\"y\")"_s
                                << u"'=HYPERLINK(\"http://x\",\"y\")"_s;
        QTest::newRow("plus") << u"+1 555 0100"_s << u"'+1 555 0100"_s;
        QTest::newRow("plus number") << u"+1"_s << u"'+1"_s;
        QTest::newRow("minus formula") << u"-2+3"_s << u"'-2+3"_s;
        QTest::newRow("minus alone") << u"-"_s << u"'-"_s;
        QTest::newRow("minus exponent") << u"-1e3"_s << u"'-1e3"_s;
        QTest::newRow("minus with a blank after") << u"-12.50 "_s << u"'-12.50 "_s;
        QTest::newRow("minus dollar") << u"-$12.50"_s << u"'-$12.50"_s;
        QTest::newRow("at") << u"@SUM(1)"_s << u"'@SUM(1)"_s;
        QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
        QTest::newRow("CR") << u"\r=1"_s << u"'\r=1"_s;
        QTest::newRow("LF") << u"\n=1"_s << u"'\n=1"_s;
        QTest::newRow("full-width equals") << u"\uff1d1+1"_s << u"'\uff1d1+1"_s;
        QTest::newRow("full-width plus") << u"\uff0b1"_s << u"'\uff0b1"_s;
        QTest::newRow("full-width minus") << u"\uff0d1"_s << u"'\uff0d1"_s;
        QTest::newRow("full-width at") << u"\uff20x"_s << u"'\uff20x"_s;
        QTest::newRow("comma inside") << u"=1,2"_s << u"'=1,2"_s;
        QTest::newRow("negative amount") << u"-12.50"_s << u"-12.50"_s;
        QTest::newRow("negative whole") << u"-7"_s << u"-7"_s;
        QTest::newRow("blank first") << u" =1"_s << u" =1"_s;
        QTest::newRow("apostrophe first") << u"'=1"_s << u"'=1"_s;
    }

    void formulaStartsAreWrittenAsText() {
        QFETCH(QString, field);
        QFETCH(QString, read);
        const std::optional<Records> records = readCsv(csvRecord({field, u"next"_s}));
        QVERIFY(records);
        QCOMPARE(*records, (Records{{read, u"next"_s}}));
    }

    // The reader the round trips rely on refuses what a careless writer makes.
    void theStrictReaderRefusesMalformedText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("bare LF ends a record") << u"a,b\n"_s;
        QTest::newRow("bare CR ends a record") << u"a,b\r"_s;
        QTest::newRow("no line end at the end") << u"a,b"_s;
        QTest::newRow("quote inside an unquoted field") << u"a\"b\r\n"_s;
        QTest::newRow("quoted field left open") << u"\"a\r\n"_s;
        QTest::newRow("text after a closing quote") << u"\"a\"b\r\n"_s;
        QTest::newRow("line break in an unquoted field") << u"a\nb\r\n"_s;
    }

    void theStrictReaderRefusesMalformedText() {
        QFETCH(QString, text);
        QVERIFY(!readCsv(text));
    }

    void recordsEndWithCrlfAndQuoteOnlyWhereNeeded() {
        QCOMPARE(csvRecord({u"a"_s, u"b c"_s, u"=x"_s}), u"a,b c,'=x\r\n"_s);
        QCOMPARE(csvRecord({u"say \"hi\""_s, u"1,2"_s, u"a\nb"_s}),
                 u"\"say \"\"hi\"\"\",\"1,2\",\"a\nb\"\r\n"_s);
        QCOMPARE(csvRecord({}), u"\r\n"_s);
    }

    void amountsAndDatesAreWrittenForSpreadsheets_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        QTest::newRow("negative") << csvAmount(-123456) << u"-1234.56"_s;
        QTest::newRow("cents") << csvAmount(7) << u"0.07"_s;
        QTest::newRow("minus cents") << csvAmount(-5) << u"-0.05"_s;
        QTest::newRow("zero") << csvAmount(0) << u"0.00"_s;
        QTest::newRow("no separators") << csvAmount(123456789012) << u"1234567890.12"_s;
        QTest::newRow("most negative")
            << csvAmount(std::numeric_limits<std::int64_t>::min()) << u"-92233720368547758.08"_s;
        QTest::newRow("date") << csvDate(QDate(2026, 3, 5)) << u"2026-03-05"_s;
        QTest::newRow("early year") << csvDate(QDate(987, 12, 31)) << u"0987-12-31"_s;
    }

    void amountsAndDatesAreWrittenForSpreadsheets() {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QCOMPARE(written, expected);
    }

    void aFileThatCannotBeWrittenFailsAndLeavesNothing_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << u"missing/out.csv"_s;
        QTest::newRow("a file where the folder should be") << u"plain.txt/out.csv"_s;
        QTest::newRow("target is a folder") << u"sub"_s;
        QTest::newRow("read-only folder") << u"locked/out.csv"_s;
    }

    void aFileThatCannotBeWrittenFailsAndLeavesNothing() {
        QFETCH(QString, target);
        QTemporaryDir folder;
        QVERIFY(writeFileBytes(folder.filePath(u"plain.txt"_s), "kept"));
        QVERIFY(QDir(folder.path()).mkpath(u"sub"_s));
        QVERIFY(QDir(folder.path()).mkpath(u"locked"_s));
        QFile::setPermissions(folder.filePath(u"locked"_s),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (target.startsWith(u"locked"_s) && QFileInfo(folder.filePath(u"locked"_s)).isWritable())
            QSKIP("this user writes into read-only folders");
        const QStringList before = folderEntries(folder.path());

        try {
            writeFile(folder.filePath(target), {{u"a"_s}});
            QFAIL("the file was written");
        } catch (const PlatformError& error) {
            QVERIFY(!error.sentence().isEmpty());
        }
        QCOMPARE(folderEntries(folder.path()), before);
        QCOMPARE(folderEntries(folder.filePath(u"sub"_s)), QStringList());
        QCOMPARE(folderEntries(folder.filePath(u"locked"_s)), QStringList());
        QCOMPARE(readFileBytes(folder.filePath(u"plain.txt"_s)), QByteArray("kept"));
    }

    void aFileStoppedBeforeCommitLeavesTheTargetAsItWas() {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"out.csv"_s);
        QVERIFY(writeFileBytes(path, "earlier export"));
        int asked = 0;
        {
            CsvFile file(path);
            const bool finished = file.writeRecords(
                5000, [](std::size_t index) { return QStringList{QString::number(index)}; },
                [&asked](double) { return ++asked < 3; });
            QVERIFY(!finished);
        }
        QCOMPARE(asked, 3);
        QCOMPARE(readFileBytes(path), QByteArray("earlier export"));
        QCOMPARE(folderEntries(folder.path()), QStringList{u"out.csv"_s});
    }

    void writeRecordsWritesEveryRecordInOrderAndEndsAtOne() {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"out.csv"_s);
        std::vector<double> fractions;
        {
            CsvFile file(path);
            QVERIFY(file.writeRecords(
                1100, [](std::size_t index) { return QStringList{QString::number(index)}; },
                [&fractions](double fraction) {
                    fractions.push_back(fraction);
                    return true;
                }));
            file.commit();
        }
        const std::optional<Records> read = readCsvFile(readFileBytes(path));
        QVERIFY(read);
        QCOMPARE(read->size(), std::size_t(1100));
        for (std::size_t index = 0; index < read->size(); ++index)
            QCOMPARE((*read)[index], QStringList{QString::number(index)});
        QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
        QCOMPARE(fractions.front(), 0.0);
        QCOMPARE(fractions.back(), 1.0);
    }
};

TOLVANE_TEST_CLASS(CsvWriterTest)

#include "csv_writer_test.moc"
