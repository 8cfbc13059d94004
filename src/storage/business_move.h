#pragma once

#include "storage/database_connection.h"

#include <QString>

#include <cstdint>
#include <functional>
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

} // namespace tolvane
