#include "backup/office_backup.h"
#include "backup/backup_header.h"
#include "backup/database_restore.h"
#include "platform/errors.h"
#include "platform/secure_random.h"
#include "platform/wiped.h"
#include "storage/business_move.h"
#include "storage/keyed_connection.h"
#include "storage/postgres_schema.h"
#include "storage/schema_migration.h"
#include "storage/transaction.h"
#include "storage/windows_database_key_store.h"

#include <QDir>
#include <QFileDevice>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tolvane {
namespace {

using business_copy::Column;
using business_copy::joinedNames;
using business_copy::quotedName;

// Bytes of the scratch copy's key; it lives only as long as the copy.
constexpr int scratchKeyLength = 32;
// Of a backup's progress, the copy out of the office takes this much, the
// backup of the copy the rest.
constexpr int copyShare = 60;
// Of a restore's progress, the restore into the scratch file takes this
// much, the move into the office the rest.
constexpr int restoreShare = 50;

// A folder of its own for the work's files, readable by this user alone,
// removed with everything in it when it goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const QString& parent)
        : m_folder(QDir(parent).filePath(u"tolvane-scratch-XXXXXX"_s)) {
        if (!m_folder.isValid())
            throw PlatformError(QFileDevice::WriteError,
                                u"Unable to write %1: %2"_s.arg(QDir::toNativeSeparators(parent),
                                                                m_folder.errorString()));
    }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
};

int share(std::int64_t done, std::int64_t total, int from, int to) {
    return from + int((to - from) * done / std::max<std::int64_t>(total, 1));
}

SqlValue valueOf(const SqlRow& row, const Column& column) {
    if (row.isNull(column.name))
        return nullptr;
    if (column.integer)
        return row.integer(column.name);
    return row.text(column.name);
}

// Copies the office's business into the new file, table by table in the
// order that lets every row find the rows it refers to. The file's triggers
// fill its derived tables as the rows arrive.
class OfficeCopy {
public:
    OfficeCopy(DatabaseConnection& office, SqliteConnection& file, const BackupProgress& progress)
        : m_office(office)
        , m_file(file)
        , m_progress(progress) {}

    // The rows copied.
    std::int64_t run() {
        for (const std::string_view table : businessTables)
            m_total += business_copy::countRows(m_office, table);
        runInTransaction(static_cast<DatabaseConnection&>(m_file), [&](DatabaseConnection&) {
            for (const std::string_view table : businessTables) {
                copyTable(table);
                if (table == business_copy::invoiceLineTable)
                    issueInvoices();
            }
        });
        for (const MovedTableRows& rows : business_copy::rowsOnEachSide(m_file, m_office))
            if (rows.fileRows != rows.officeRows)
                throw StateError(u"The backup would hold %1 rows of %2 where the office database "
                                 u"holds %3, so no backup was written."_s.arg(rows.fileRows)
                                     .arg(rows.table)
                                     .arg(rows.officeRows));
        return m_copied;
    }

private:
    // The file keeps the order the accounting audit was written in as its
    // rowid, which the report of a past day reads, and numbers its job
    // search keys in the order jobs arrive; the rest go in key order.
    std::string orderOf(std::string_view table, const std::vector<Column>& columns) {
        if (table == "accounting_audit")
            return "write_order";
        if (table == "job")
            return "(SELECT k.search_key FROM job_search_key k WHERE k.job_id = job.job_id), "
                   "job_id";
        const auto key = m_office.queryAll(
            "SELECT k.column_name::text AS name FROM information_schema.table_constraints c "
            "JOIN information_schema.key_column_usage k ON k.constraint_name = c.constraint_name "
            "AND k.table_schema = c.table_schema AND k.table_name = c.table_name WHERE "
            "c.table_schema = current_schema() AND c.table_name = ? AND c.constraint_type = "
            "'PRIMARY KEY' ORDER BY k.ordinal_position;",
            {QString::fromUtf8(table)},
            [](const SqlRow& row) { return Column{row.text("name").toStdString()}; });
        return joinedNames(key.empty() ? columns : key);
    }

    void copyTable(std::string_view table) {
        const std::optional<std::vector<Column>> columns =
            business_copy::sharedColumns(m_file, m_office, table);
        if (!columns)
            throw StateError(u"The office database's table %1 does not have this program's "
                             u"columns, so no backup was written."_s.arg(QString::fromUtf8(table)));
        std::string placeholders;
        for (std::size_t i = 0; i < columns->size(); ++i)
            placeholders += i == 0 ? "?" : ", ?";
        const std::string insert =
            std::string("INSERT ") + (table == tableFilledBySchema ? "OR IGNORE " : "") + "INTO " +
            quotedName(table) + " (" + joinedNames(*columns) + ") VALUES (" + placeholders + ");";
        const bool invoices = table == business_copy::invoiceTable;
        SqlParams params;
        m_office.forEachRow("SELECT " + joinedNames(*columns) + " FROM " + quotedName(table) +
                                " ORDER BY " + orderOf(table, *columns) + ";",
                            {}, [&](const SqlRow& row) {
                                const bool issued = invoices && row.text("state") == u"issued"_s;
                                params.clear();
                                for (const Column& column : *columns) {
                                    if (issued && business_copy::heldBackUntilIssued(column.name))
                                        params.emplace_back(column.name == "state"
                                                                ? SqlValue(u"draft"_s)
                                                                : SqlValue(nullptr));
                                    else
                                        params.push_back(valueOf(row, column));
                                }
                                write(table, insert, params);
                                ++m_copied;
                                report();
                            });
    }

    void issueInvoices() {
        std::vector<Column> columns;
        std::string assignments;
        for (const std::string_view name : business_copy::issuedInvoiceColumns) {
            columns.push_back({std::string(name)});
            assignments += std::string(assignments.empty() ? "" : ", ") + quotedName(name) + " = ?";
        }
        const std::string update = "UPDATE invoice SET " + assignments + " WHERE invoice_id = ?;";
        SqlParams params;
        m_office.forEachRow("SELECT invoice_id, " + joinedNames(columns) +
                                " FROM invoice WHERE state = 'issued' ORDER BY invoice_id;",
                            {}, [&](const SqlRow& row) {
                                params.clear();
                                for (const Column& column : columns)
                                    params.push_back(valueOf(row, column));
                                params.emplace_back(row.text("invoice_id"));
                                write(business_copy::invoiceTable, update, params);
                            });
    }

    void write(std::string_view table, const std::string& statement, const SqlParams& params) {
        try {
            m_file.execute(statement, params);
        } catch (const DatabaseError& error) {
            throw StateError(
                u"A row of %1 could not be copied out of the office database, so "
                u"no backup was written: %2"_s.arg(QString::fromUtf8(table), error.message()));
        }
    }

    void report() {
        const int percent = share(m_copied, m_total, 0, copyShare);
        if (percent != m_reported) {
            m_reported = percent;
            reportProgress(m_progress, percent);
        }
    }

    DatabaseConnection& m_office;
    SqliteConnection& m_file;
    const BackupProgress& m_progress;
    std::int64_t m_total = 0;
    std::int64_t m_copied = 0;
    int m_reported = 0;
};

} // namespace

void backUpOffice(DatabaseConnection& office, const QString& targetPath, const QString& passphrase,
                  const QString& scratchFolder, const BackupProgress& progress) {
    if (office.engine() != DatabaseEngine::postgresql)
        throw InvalidArgument(u"office"_s, u"not a PostgreSQL connection"_s);
    // Before the long copy, not after it.
    requireBackupPassphrase(passphrase);
    reportProgress(progress, 0);
    const ScratchFolder folder(scratchFolder);
    QByteArray key = secureRandomBytes(scratchKeyLength);
    const WipedOnExit wiped(key);
    const auto copy = openKeyedConnectionUnchecked(folder.filePath(u"office.db"_s), key);
    copy->execute("PRAGMA foreign_keys = ON;");
    migrateSchema(*copy);
    readAtOneMoment(office, [&](DatabaseConnection& atOneMoment) {
        return OfficeCopy(atOneMoment, *copy, progress).run();
    });
    backUpDatabase(*copy, targetPath, passphrase, [&](int percent) {
        reportProgress(progress, share(percent, 100, copyShare, 100));
    });
}

void restoreIntoOffice(const QString& backupPath, const QString& passphrase,
                       DatabaseConnection& office, const QString& scratchFolder, Instant now,
                       const BackupProgress& progress) {
    if (office.engine() != DatabaseEngine::postgresql)
        throw InvalidArgument(u"office"_s, u"not a PostgreSQL connection"_s);
    // Refused at once rather than after the restore; the move asks again
    // inside its own transaction, in case a desk wrote meanwhile.
    if (business_copy::holdsBusiness(office))
        refuse(officeNotEmptySentence);
    reportProgress(progress, 0);
    const ScratchFolder folder(scratchFolder);
    WindowsDatabaseKeyStore keyStore(folder.filePath(u"key-store.dat"_s));
    const QString restoredPath = folder.filePath(u"restored.db"_s);
    restoreDatabase(backupPath, passphrase, restoredPath, keyStore, now, [&](int percent) {
        reportProgress(progress, share(percent, 100, 0, restoreShare));
    });
    std::unique_ptr<SqliteConnection> restored;
    {
        QString keyText = keyStore.existingKey().value_or(QString());
        const WipedOnExit wipedText(keyText);
        QByteArray key = decodeDatabaseKey(keyText);
        const WipedOnExit wipedKey(key);
        // The restore checked every page and only this move reads the file.
        restored =
            openKeyedConnectionUnchecked(restoredPath, key, SqliteConnection::Access::readOnly);
    }
    moveBusinessToOffice(*restored, office, [&](std::int64_t copied, std::int64_t total) {
        reportProgress(progress, share(copied, total, restoreShare, 100));
        return true;
    });
}

} // namespace tolvane
