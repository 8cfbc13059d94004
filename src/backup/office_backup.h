#pragma once

#include "backup/database_backup.h"
#include "storage/database_connection.h"
#include "storage/instant.h"

#include <QString>

namespace tolvane {

// Writes a backup of an office database to targetPath: the same encrypted
// file a desk's own backup writes, which a desk restores like any other. The
// office is read as of one moment (other desks work on meanwhile) into a new
// file database at the current schema, encrypted under a key that never
// leaves memory, in a folder of its own made under scratchFolder; that copy
// is then backed up as a desk's file is. Every table's rows are compared on
// both sides first: a difference fails with a state error and writes no
// backup. The scratch folder goes in every case; the office is only read.
// Throws InvalidArgument for a passphrase shorter than 12 characters.
void backUpOffice(DatabaseConnection& office, const QString& targetPath, const QString& passphrase,
                  const QString& scratchFolder, const BackupProgress& progress = {});

// Restores a backup into an office database that holds the current schema
// and no business: the backup is restored as a desk's restore does, into a
// file in a folder of its own under scratchFolder (with a key store of its
// own), and that file's business is moved into the office in one server
// transaction. An office that holds a business is refused with
// officeNotEmptySentence before anything else; the backup's own refusals
// (not a backup, wrong passphrase, damaged, newer) leave the office as it
// was, and so does any failure of the move. The scratch folder goes in
// every case.
void restoreIntoOffice(const QString& backupPath, const QString& passphrase,
                       DatabaseConnection& office, const QString& scratchFolder, Instant now,
                       const BackupProgress& progress = {});

} // namespace tolvane
