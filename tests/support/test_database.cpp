#include "support/test_database.h"

namespace tolvane::test {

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
    const auto tables =
        connection.queryAll("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;",
                            {}, [](const SqlRow& row) { return row.text("name").toStdString(); });
    QString text;
    for (const std::string& table : tables) {
        text += QString::fromStdString(table) + u'\n';
        // Table names come from sqlite_master, never from outside input.
        connection.forEachRow("SELECT * FROM " + table + " ORDER BY rowid;", {},
                              [&](const SqlRow& row) {
                                  text += QString::fromStdString(row.toJson().dump()) + u'\n';
                              });
    }
    return text;
}

} // namespace tolvane::test
