#include "support/database_dump.h"

using namespace Qt::StringLiterals;

namespace tolvane::test {

QStringList rowImages(DatabaseConnection& connection, std::string_view query) {
    QStringList images;
    connection.forEachRow(query, {}, [&](const SqlRow& row) {
        images << QString::fromStdString(row.toJson().dump());
    });
    return images;
}

std::vector<std::pair<QString, std::string>> tableRowQueries(SqliteConnection& connection) {
    std::vector<std::pair<QString, std::string>> queries;
    // Table names come from the file's own catalogue.
    connection.forEachRow(
        "SELECT name, type FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', "
        "'virtual') AND name <> 'sqlite_schema' ORDER BY name;",
        {}, [&](const SqlRow& row) {
            const std::string name = row.text("name").toStdString();
            const std::string key = row.text("type") == u"virtual"_s ? "rowid, " : "";
            queries.emplace_back(row.text("name"),
                                 "SELECT " + key + "* FROM " + name + " ORDER BY rowid;");
        });
    return queries;
}

QStringList databaseDump(SqliteConnection& connection) {
    QStringList dump{u"user_version %1"_s.arg(connection.userVersion())};
    connection.forEachRow("SELECT type, name, sql FROM sqlite_master ORDER BY type, name;", {},
                          [&](const SqlRow& row) {
                              dump << row.text("type") + u' ' + row.text("name") + u' ' +
                                          row.optionalText("sql").value_or(QString());
                          });
    for (const auto& [name, query] : tableRowQueries(connection)) {
        for (const QString& image : rowImages(connection, query))
            dump << name + u": "_s + image;
    }
    return dump;
}

} // namespace tolvane::test
