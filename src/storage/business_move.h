#pragma once

#include "storage/database_connection.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

inline constexpr auto officeNotEmptySentence =
    u"The office database already holds a business, so nothing was moved into it.";

// Told the rows copied so far and the rows in all; returning false cancels
// the move, which then leaves the office database as empty as it was.
using BusinessMoveProgress = std::function<bool(std::int64_t copied, std::int64_t total)>;

// One table's rows on each side after the move.
struct MovedTableRows {
    QString table;
    std::int64_t fileRows = 0;
    std::int64_t officeRows = 0;
};

// One account's books on one side: what its ledger entries sum to, what its
// issued invoices still owe and what its posted payments brought in.
struct AccountBooks {
    QString account;
    std::int64_t ledgerCents = 0;
    std::int64_t openCents = 0;
    std::int64_t paymentCents = 0;

    friend bool operator==(const AccountBooks&, const AccountBooks&) = default;
};

// What a move found: on a canceled move nothing else.
struct BusinessMoveResult {
    bool canceled = false;
    std::int64_t rowsCopied = 0;
    std::vector<MovedTableRows> tables;
    std::vector<AccountBooks> fileBooks;
    std::vector<AccountBooks> officeBooks;
};

// Copies every business row of an open file database into an office database
// that openPostgresSchema has just created, in one server transaction: the
// office gets all of it or, on a failure or a cancel, none of it. The file is
// only read. Refuses with officeNotEmptySentence when the office already
// holds business rows. Afterwards every table's rows and each account's books
// are compared on both sides inside the same transaction; a difference
// undoes the move and throws a state error saying where.
BusinessMoveResult moveBusinessToOffice(DatabaseConnection& file, DatabaseConnection& office,
                                        const BusinessMoveProgress& progress = {});

// What a copy of a business between a file and an office database needs,
// whichever way it goes.
namespace business_copy {

// A column a copy carries: integers, or else text.
struct Column {
    std::string name;
    bool integer = false;
};

// An issued invoice takes no new lines, so a copy inserts it as a draft,
// gives it its lines and then issues it with these columns' own values, the
// way a desk issues one. The triggers stay whole, and issuing makes its open
// balance as usual.
inline constexpr std::string_view invoiceTable = "invoice";
inline constexpr std::string_view invoiceLineTable = "invoice_line";
inline constexpr std::array<std::string_view, 6> issuedInvoiceColumns{
    "state",      "invoice_number",    "invoice_tax_entry_id",
    "issue_date", "issued_by_user_id", "issued_at"};
bool heldBackUntilIssued(std::string_view column);

std::string quotedName(std::string_view name);
// The columns' quoted names, each after prefix, separated by commas.
std::string joinedNames(const std::vector<Column>& columns, std::string_view prefix = {});
std::int64_t countRows(DatabaseConnection& connection, std::string_view table);

// The office table's columns that a copy carries (a column the server
// numbers itself stays with it), or nothing when the file's table does not
// have exactly these.
std::optional<std::vector<Column>>
sharedColumns(DatabaseConnection& file, DatabaseConnection& office, std::string_view table);

// True when the office database holds rows of a business, beyond those its
// schema fills.
bool holdsBusiness(DatabaseConnection& office);

// The rows of every business and derived table on each side.
std::vector<MovedTableRows> rowsOnEachSide(DatabaseConnection& file, DatabaseConnection& office);

} // namespace business_copy

} // namespace tolvane
