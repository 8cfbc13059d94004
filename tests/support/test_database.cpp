/*
 * Opens a database in the temporary folder on construction, then reads it back over its one
 * connection, as a counted integer or as rows in JSON text.
 */
#include "support/test_database.h"
#include "support/database_dump.h"

namespace tolvane::test {

// m_folders is declared first, so keyStorePath() already has its folder here, and the folder
// outlives key store and database.
TestDatabase::TestDatabase()
    : m_keyStore(std::make_unique<WindowsDatabaseKeyStore>(keyStorePath())) {
    const QString path = databasePath();
    m_database = std::make_unique<LocalSqlCipherDatabase>(*m_keyStore, [path] { return path; });
    m_database->open();
}

std::int64_t TestDatabase::count(std::string_view sql, const SqlParams& params) {
    return connection()
        .queryOne(sql, params, [](const SqlRow& row) { return row.integer("value"); })
        .value();
}

QString TestDatabase::contents() {
    SqliteConnection& connection = this->connection();
    QString text;
    for (const auto& [table, query] : tableRowQueries(connection)) {
        // Written even for a table without rows, so equal rows in different tables give different
        // text.
        text += table + u'\n';
        connection.forEachRow(query, {}, [&](const SqlRow& row) {
            text += QString::fromStdString(row.toJson().dump()) + u'\n';
        });
    }
    return text;
}

QStringList TestDatabase::rowImages(std::string_view sql) {
    QStringList images;
    connection().forEachRow(
        sql, {}, [&](const SqlRow& row) { images << QString::fromStdString(row.toJson().dump()); });
    return images;
}

} // namespace tolvane::test
