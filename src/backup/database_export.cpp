#include "backup/database_export.h"
#include "platform/wiped.h"
#include "storage/keyed_connection.h"

#include <string>

namespace tolvane {
namespace {

bool foreignKeysOn(SqliteConnection& connection) {
    return connection
        .queryOne("PRAGMA foreign_keys;", {},
                  [](const SqlRow& row) { return row.integer("foreign_keys") != 0; })
        .value_or(false);
}

void setForeignKeys(SqliteConnection& connection, bool on) {
    connection.execute(on ? "PRAGMA foreign_keys = ON;" : "PRAGMA foreign_keys = OFF;");
}

} // namespace

void exportEncryptedCopy(SqliteConnection& connection, const QString& targetPath,
                         const QByteArray& key) {
    // Both the path and the key are bound, so neither is ever part of SQL text;
    // a bound text key is taken as SQLCipher's raw-key literal.
    {
        std::string literal = rawKeyLiteral(key);
        const WipedOnExit wipedLiteral(literal);
        QString boundKey = QString::fromStdString(literal);
        const WipedOnExit wipedBoundKey(boundKey);
        connection.execute("ATTACH DATABASE ? AS export_target KEY ?;", {targetPath, boundKey});
    }
    const bool checkedForeignKeys = foreignKeysOn(connection);
    try {
        // Tables are copied in catalogue order; a row may name one copied later.
        setForeignKeys(connection, false);
        connection.execute("SELECT sqlcipher_export('export_target');");
        // The export copies the schema and rows but not the schema version,
        // which the migrations go by. Its statement takes no parameter; the
        // text is digits made here from the integer read.
        connection.execute("PRAGMA export_target.user_version = " +
                           std::to_string(connection.userVersion()) + ";");
    } catch (...) {
        try {
            setForeignKeys(connection, checkedForeignKeys);
            connection.execute("DETACH DATABASE export_target;");
        } catch (...) {
        }
        throw;
    }
    setForeignKeys(connection, checkedForeignKeys);
    connection.execute("DETACH DATABASE export_target;");
}

} // namespace tolvane
