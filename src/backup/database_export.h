#pragma once

#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QString>

namespace tolvane {

// Copies the schema, rows and user version of the connection's database into
// the empty file at targetPath, encrypted by the engine under the raw key: no
// page of the copy is ever written in the clear. Foreign keys are not checked
// while the rows go in table by table. The target is detached again whatever
// happens; the connection's own database is only read.
void exportEncryptedCopy(SqliteConnection& connection, const QString& targetPath,
                         const QByteArray& key);

} // namespace tolvane
