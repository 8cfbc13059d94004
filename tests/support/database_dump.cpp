#include "support/database_dump.h"

using namespace Qt::StringLiterals;

namespace tolvane::test {

QStringList rowImages(SqliteConnection& connection, std::string_view query) {
    QStringList images;
    connection.forEachRow(query, {}, [&](const SqlRow& row) {
        images << QString::fromStdString(row.toJson().dump());
    });
    return images;
}

QStringList databaseDump(SqliteConnection& connection) {
    QStringList dump{u"user_version %1"_s.arg(connection.userVersion())};
    QStringList tables;
    connection.forEachRow("SELECT type, name, sql FROM sqlite_master ORDER BY type, name;", {},
                          [&](const SqlRow& row) {
                              dump << row.text("type") + u' ' + row.text("name") + u' ' +
                                          row.optionalText("sql").value_or(QString());
                              if (row.text("type") == u"table"_s)
                                  tables << row.text("name");
                          });
    // Table names come from the file's own catalogue.
    for (const QString& name : tables) {
        for (const QString& image :
             rowImages(connection, "SELECT * FROM " + name.toStdString() + " ORDER BY rowid;"))
            dump << name + u": "_s + image;
    }
    return dump;
}

} // namespace tolvane::test
