/*
 * Copies a business from a SQLite file into a PostgreSQL database inside one server transaction,
 * committed only after row counts and account sums agree on both sides. The entry function checks
 * the engines, opens the transaction and runs a BusinessMove, which turns away unsuitable
 * databases, copies table by table in the order of businessTables and then compares. Rows read
 * from the file collect in one array literal per column, and each full batch goes out as the
 * parameters of a single INSERT or UPDATE. Issued invoices take two passes, first as drafts and
 * then, once their lines are in, as issued.
 */
#include "storage/business_move.h"
#include "platform/errors.h"
#include "storage/postgres_schema.h"
#include "storage/transaction.h"

#include <QByteArray>

#include <algorithm>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

// Rows travel to the server a batch per statement, each column of the batch
// as one array parameter that the server unnests: the statement's text and
// parameter types stay the same whatever the rows hold (nulls included), so
// it is prepared once per table and reused, and a batch costs one round trip.
namespace tolvane {
namespace {

// A table of 2500 rows goes out as statements of 1000, 1000 and 500 rows.
constexpr std::size_t rowsPerStatement = 1000;

using business_copy::Column;
using business_copy::countRows;
using business_copy::invoiceTable;
using business_copy::issuedInvoiceColumns;
using business_copy::joinedNames;
using business_copy::quotedName;

// Thrown by report() to leave the nested row callbacks at once; moveBusinessToOffice catches it
// and answers with a canceled result instead of an error.
struct Canceled {};

// One column's values of a batch as a PostgreSQL array literal.
class ArrayLiteral {
public:
    // Unquoted, NULL is the SQL null; a text that happens to read NULL is quoted by addText and so
    // stays a text.
    void addNull() { separate() += "NULL"; }
    void addInteger(std::int64_t value) { separate() += QByteArray::number(value); }
    // The quotes keep commas, braces and empty texts intact, and the backslash escapes the two
    // characters special inside them: a"b becomes "a\"b". Going byte by byte is enough, because
    // neither character occurs within a multi-byte UTF-8 sequence.
    void addText(QByteArrayView utf8) {
        QByteArray& text = separate();
        text += '"';
        for (const char c : utf8) {
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        text += '"';
    }
    // Closes the literal, as in {1,NULL,3}, and starts an empty one for the next batch. The count
    // restarts too, so whoever needs it must read it first.
    QString take() {
        m_text += '}';
        QString literal = QString::fromUtf8(m_text);
        m_text = "{";
        m_count = 0;
        return literal;
    }
    std::size_t count() const { return m_count; }

private:
    // Counts the element as well as placing its comma, so each add function calls it exactly once.
    QByteArray& separate() {
        if (m_count++ > 0)
            m_text += ',';
        return m_text;
    }
    QByteArray m_text = "{";
    std::size_t m_count = 0;
};

// The batch's rows as the unnested arrays, in the order they were added.
std::string unnested(const std::vector<Column>& columns) {
    // A text column a and an integer column b give unnest(?::text[], ?::bigint[]) WITH ORDINALITY
    // AS u("a", "b", copy_order). The parameters must therefore follow the order of the columns,
    // and the arrays must be equally long, since unnest fills up a shorter one with nulls.
    std::string arrays;
    for (const Column& column : columns)
        arrays += std::string(arrays.empty() ? "" : ", ") +
                  (column.integer ? "?::bigint[]" : "?::text[]");
    return "unnest(" + arrays + ") WITH ORDINALITY AS u(" + joinedNames(columns) + ", copy_order)";
}

class BusinessMove {
public:
    BusinessMove(DatabaseConnection& file, DatabaseConnection& office,
                 const BusinessMoveProgress& progress)
        : m_file(file)
        , m_office(office)
        , m_progress(progress) {}

    BusinessMoveResult run() {
        refuseUnknownTables();
        if (business_copy::holdsBusiness(m_office))
            refuse(officeNotEmptySentence);
        // The total is complete before the first report, which shows 0 copied and can already
        // cancel before a row is written.
        for (const std::string_view table : businessTables)
            m_total += countRows(m_file, table);
        report();
        // Issuing has to wait for the invoice lines, and tables later in the list are copied when
        // the invoices are already issued.
        for (const std::string_view table : businessTables) {
            copyTable(table);
            if (table == business_copy::invoiceLineTable)
                issueInvoices();
        }
        return compared();
    }

private:
    // A table the list does not name would silently stay behind.
    void refuseUnknownTables() {
        m_office.forEachRow(
            "SELECT tablename::text AS name FROM pg_catalog.pg_tables WHERE schemaname = "
            "current_schema() ORDER BY tablename;",
            {}, [](const SqlRow& row) {
                // Throwing from the callback ends the query, so the message names the first
                // unknown table in the server's sort order. Derived tables pass here although they
                // are not copied; compared() checks their rows.
                const std::string name = row.text("name").toStdString();
                if (name != "schema_version" &&
                    std::ranges::find(businessTables, name) == businessTables.end() &&
                    std::ranges::find(derivedTables, name) == derivedTables.end())
                    throw StateError(
                        u"The office database has a table %1 that the move does "
                        u"not know, so nothing was moved."_s.arg(QString::fromStdString(name)));
            });
    }

    // The server's columns of the table, which the file must have too. A
    // column the server numbers itself (the order the accounting audit was
    // written in, the file's rowid) is left to it: the rows arrive in the
    // file's rowid order.
    std::vector<Column> columnsOf(std::string_view table) {
        // Checked as each table's turn comes, so a mismatch may show after earlier tables were
        // written; the rollback in moveBusinessToOffice takes those rows back.
        std::optional<std::vector<Column>> columns =
            business_copy::sharedColumns(m_file, m_office, table);
        if (!columns)
            throw StateError(u"The file's table %1 does not have the office database's columns, "
                             u"so nothing was moved."_s.arg(QString::fromUtf8(table)));
        return std::move(*columns);
    }

    void copyTable(std::string_view table) {
        const std::vector<Column> columns = columnsOf(table);
        // Without ORDER BY copy_order the server could insert a batch in another order, and
        // columns it numbers itself would no longer follow the file's rowid order.
        std::string insert = "INSERT INTO " + quotedName(table) + " (" + joinedNames(columns) +
                             ") SELECT " + joinedNames(columns, "u.") + " FROM " +
                             unnested(columns) + " ORDER BY copy_order";
        // The schema's own rows may already be there; a row that collides with one is skipped and
        // the office's row stays. It still counts as copied, since progress counts the rows sent.
        if (table == tableFilledBySchema)
            insert += " ON CONFLICT DO NOTHING";
        insert += ";";
        std::vector<bool> heldBack(columns.size(), false);
        if (table == invoiceTable)
            for (std::size_t i = 0; i < columns.size(); ++i)
                heldBack[i] = business_copy::heldBackUntilIssued(columns[i].name);
        copyRows(table, columns,
                 "SELECT " + joinedNames(columns) + " FROM " + quotedName(table) +
                     " ORDER BY rowid;",
                 insert, [&](std::size_t i, const SqlRow& row, ArrayLiteral& array) {
                     // Only issued invoices are altered: one with number 17 goes in as a draft
                     // with a null number, and issueInvoices writes the 17 later. Invoices in
                     // other states are copied as they are.
                     if (heldBack[i] && row.text("state") == u"issued"_s) {
                         if (columns[i].name == "state")
                             array.addText("draft");
                         else
                             array.addNull();
                         // True means this column's element has been added. Returning it without
                         // adding one would leave the array short and shift the values of the rows
                         // after it.
                         return true;
                     }
                     return false;
                 });
    }

    void issueInvoices() {
        // The id leads the list only to match the rows; it is not among the assignments. All seven
        // columns are bound as text arrays.
        std::vector<Column> columns{{"invoice_id", false}};
        for (const std::string_view name : issuedInvoiceColumns)
            columns.push_back({std::string(name), false});
        std::string assignments;
        // One UPDATE sets the six columns together, so the state changes in the same step as the
        // number, date and issuer that belong to it.
        for (const std::string_view name : issuedInvoiceColumns)
            assignments += std::string(assignments.empty() ? "" : ", ") + quotedName(name) +
                           " = u." + quotedName(name);
        // These rows were counted when they went in as drafts, and counting them again would carry
        // the progress past the total. With no reports, this step cannot be canceled either.
        m_countsProgress = false;
        copyRows(invoiceTable, columns,
                 "SELECT " + joinedNames(columns) +
                     " FROM invoice WHERE state = 'issued' ORDER BY rowid;",
                 "UPDATE invoice AS i SET " + assignments + " FROM " + unnested(columns) +
                     " WHERE i.invoice_id = u.invoice_id;",
                 {});
        m_countsProgress = true;
    }

    // Reads the file's rows with select and hands them to the statement a
    // batch at a time; substitute may write a column's value itself.
    void
    copyRows(std::string_view table, const std::vector<Column>& columns, const std::string& select,
             const std::string& statement,
             const std::function<bool(std::size_t, const SqlRow&, ArrayLiteral&)>& substitute) {
        // Position i is the same column in columns, in arrays and among the statement's
        // parameters. The list must not be empty, because the first array's count stands for the
        // rows of the batch.
        std::vector<ArrayLiteral> arrays(columns.size());
        const auto flush = [&] {
            // Read before take(), which sets the count back to zero.
            const std::int64_t rows = static_cast<std::int64_t>(arrays.front().count());
            SqlParams params;
            params.reserve(arrays.size());
            for (ArrayLiteral& array : arrays)
                params.emplace_back(array.take());
            // The server refuses a batch as a whole, so the message can name the table but not the
            // row, and adds the server's own text.
            try {
                m_office.execute(statement, params);
            } catch (const DatabaseError& error) {
                throw StateError(u"The office database refused a row of %1, so nothing was "
                                 u"moved: %2"_s.arg(QString::fromUtf8(table), error.message()));
            }
            // Reported after the statement succeeded, so the progress covers only rows the office
            // accepted.
            if (m_countsProgress) {
                m_copied += rows;
                report();
            }
        };
        m_file.forEachRow(select, {}, [&](const SqlRow& row) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                ArrayLiteral& array = arrays[i];
                // issueInvoices passes no function, and then each value is copied as read.
                if (substitute && substitute(i, row, array))
                    continue;
                const std::string_view name = columns[i].name;
                if (row.isNull(name))
                    array.addNull();
                else if (columns[i].integer)
                    array.addInteger(row.integer(name));
                else
                    array.addText(row.utf8(name));
            }
            // Flushing inside the loop keeps no more than one batch in memory, however large the
            // table is.
            if (arrays.front().count() == rowsPerStatement)
                flush();
        });
        // Sends the remainder. An empty table, or one of exactly 2000 rows, has nothing left here
        // and runs no further statement.
        if (arrays.front().count() > 0)
            flush();
    }

    void report() {
        // Without a callback the move reports nothing and cannot be canceled.
        if (m_progress && !m_progress(m_copied, m_total))
            throw Canceled{};
    }

    static std::vector<AccountBooks> booksOf(DatabaseConnection& connection) {
        std::vector<AccountBooks> books;
        // The fixed order of accounts lets compared() match the two sides by index.
        for (const QString& account : {u"customer"_s, u"agency"_s}) {
            // COALESCE turns the null sum of an account without rows into 0. The cast gives both
            // engines one integer type to read, since PostgreSQL sums bigint values as numeric.
            const auto sum = [&](std::string_view sql) {
                return connection
                    .queryOne(sql, {account}, [](const SqlRow& row) { return row.integer("n"); })
                    .value_or(0);
            };
            books.push_back({account,
                             sum("SELECT CAST(COALESCE(SUM(amount_cents), 0) AS BIGINT) AS n FROM "
                                 "billing_entry WHERE account = ?;"),
                             sum("SELECT CAST(COALESCE(SUM(open_cents), 0) AS BIGINT) AS n FROM "
                                 "invoice_open_balance WHERE account = ?;"),
                             sum("SELECT CAST(COALESCE(SUM(amount_cents), 0) AS BIGINT) AS n FROM "
                                 "account_payment WHERE account = ? AND state = 'posted';")});
        }
        return books;
    }

    BusinessMoveResult compared() {
        BusinessMoveResult result;
        result.rowsCopied = m_copied;
        // Covers the derived tables too, whose office rows come from the server's side and not
        // from copyTable, so a gap there also stops the move.
        for (const MovedTableRows& rows : business_copy::rowsOnEachSide(m_file, m_office)) {
            if (rows.fileRows != rows.officeRows)
                throw StateError(u"The office database would hold %1 rows of %2 where the file "
                                 u"holds %3, so nothing was moved."_s.arg(rows.officeRows)
                                     .arg(rows.table)
                                     .arg(rows.fileRows));
            result.tables.push_back(rows);
        }
        result.fileBooks = booksOf(m_file);
        result.officeBooks = booksOf(m_office);
        // Equal row counts do not prove equal amounts, so the three sums of each account must
        // match to the cent. Throwing here keeps the caller from reaching its commit.
        for (std::size_t i = 0; i < result.fileBooks.size(); ++i)
            if (result.fileBooks[i] != result.officeBooks[i])
                throw StateError(
                    u"The %1 account's books on the office database would differ "
                    u"from the file's, so nothing was moved."_s.arg(result.fileBooks[i].account));
        return result;
    }

    DatabaseConnection& m_file;
    DatabaseConnection& m_office;
    // Held by reference, so the callback must outlive this object, which lives only for the one
    // run() call.
    const BusinessMoveProgress& m_progress;
    std::int64_t m_total = 0;
    std::int64_t m_copied = 0;
    bool m_countsProgress = true;
};

} // namespace

BusinessMoveResult moveBusinessToOffice(DatabaseConnection& file, DatabaseConnection& office,
                                        const BusinessMoveProgress& progress) {
    if (file.engine() != DatabaseEngine::sqlite)
        throw InvalidArgument(u"file"_s, u"not a file connection"_s);
    if (office.engine() != DatabaseEngine::postgresql)
        throw InvalidArgument(u"office"_s, u"not a PostgreSQL connection"_s);
    // The file is read as of one moment, and the office written in one
    // transaction that commits only after the comparison agreed.
    return readAtOneMoment(file, [&](DatabaseConnection& source) -> BusinessMoveResult {
        transaction_detail::begin(office);
        try {
            BusinessMoveResult result = BusinessMove(source, office, progress).run();
            transaction_detail::commit(office);
            return result;
        } catch (const Canceled&) {
            // Only the canceled flag is set; rowsCopied stays 0 even if progress had already
            // reported rows, because none of them remain.
            transaction_detail::rollbackAfterFailure(office);
            BusinessMoveResult canceled;
            canceled.canceled = true;
            return canceled;
        } catch (...) {
            // Also reached when the commit itself throws; the caller gets the original exception
            // after the rollback.
            transaction_detail::rollbackAfterFailure(office);
            throw;
        }
    });
}

namespace business_copy {

bool heldBackUntilIssued(std::string_view column) {
    return std::ranges::find(issuedInvoiceColumns, column) != issuedInvoiceColumns.end();
}

// Quoting keeps the name's case and lets a reserved word serve as a name. The name itself must not
// contain a double quote, as it is not escaped.
std::string quotedName(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Columns a and b with the prefix u. give u."a", u."b".
std::string joinedNames(const std::vector<Column>& columns, std::string_view prefix) {
    std::string names;
    for (const Column& column : columns) {
        if (!names.empty())
            names += ", ";
        names += std::string(prefix) + quotedName(column.name);
    }
    return names;
}

std::int64_t countRows(DatabaseConnection& connection, std::string_view table) {
    return connection
        .queryOne("SELECT count(*) AS n FROM " + quotedName(table) + ";", {},
                  [](const SqlRow& row) { return row.integer("n"); })
        .value_or(0);
}

std::optional<std::vector<Column>>
sharedColumns(DatabaseConnection& file, DatabaseConnection& office, std::string_view table) {
    const QString name = QString::fromUtf8(table);
    // The office's column order is the one used in both the SELECT and the INSERT, so the file's
    // table may order its columns differently. Only bigint counts as integer; other types travel
    // as text.
    auto columns = office.queryAll(
        "SELECT column_name::text AS name, data_type::text AS type FROM "
        "information_schema.columns WHERE table_schema = current_schema() AND table_name = ? "
        "AND is_identity = 'NO' AND is_generated = 'NEVER' ORDER BY ordinal_position;",
        {name}, [](const SqlRow& row) {
            return Column{row.text("name").toStdString(), row.text("type") == u"bigint"_s};
        });
    const auto fileColumns =
        file.queryAll("SELECT name FROM pragma_table_info(?);", {name},
                      [](const SqlRow& row) { return row.text("name").toStdString(); });
    // Column names are unique within a table, so equal sizes and every office column found in the
    // file mean the same set. An extra column in the file fails on the size, a renamed one on the
    // search, and a table missing from the file has no columns at all.
    if (columns.size() != fileColumns.size() ||
        !std::ranges::all_of(columns, [&](const Column& column) {
            return std::ranges::find(fileColumns, column.name) != fileColumns.end();
        }))
        return std::nullopt;
    return columns;
}

bool holdsBusiness(DatabaseConnection& office) {
    // Stops at the first table with a row. The table the schema fills is left out, as it would
    // make even a new office look taken.
    return std::ranges::any_of(businessTables, [&](std::string_view table) {
        return table != tableFilledBySchema && countRows(office, table) > 0;
    });
}

std::vector<MovedTableRows> rowsOnEachSide(DatabaseConnection& file, DatabaseConnection& office) {
    std::vector<std::string_view> tables(businessTables.begin(), businessTables.end());
    tables.insert(tables.end(), derivedTables.begin(), derivedTables.end());
    std::vector<MovedTableRows> rows;
    for (const std::string_view table : tables)
        rows.push_back(
            {QString::fromUtf8(table), countRows(file, table), countRows(office, table)});
    return rows;
}

} // namespace business_copy

} // namespace tolvane
