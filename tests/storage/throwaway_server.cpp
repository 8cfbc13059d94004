#include "throwaway_server.h"

#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tolvane::test {

QString throwawayServerUnavailableReason() {
    if (qEnvironmentVariableIsEmpty("PGHOST"))
        return u"No PostgreSQL server: PGHOST is not set (ctest -L postgresql runs these rows on a "
               u"throwaway server)."_s;
    if (qEnvironmentVariableIsEmpty("TOLVANE_THROWAWAY_POSTGRESQL"))
        return u"PGHOST names a server, but TOLVANE_THROWAWAY_POSTGRESQL does not say it may be "
               u"emptied."_s;
    return {};
}

bool controlThrowawayServer(const QString& action) {
    const QString tool = QStandardPaths::findExecutable(u"pg_ctlcluster"_s);
    if (tool.isEmpty() || qEnvironmentVariableIsEmpty("PGVERSION"))
        return false;
    QStringList arguments{qEnvironmentVariable("PGVERSION"), u"regress"_s, action};
    if (action == u"stop"_s)
        arguments = QStringList{u"--mode"_s, u"fast"_s} + arguments;
    return QProcess::execute(tool, arguments) == 0;
}

ThrowawayServer::ThrowawayServer() {
    m_settings.host = qEnvironmentVariable("PGHOST");
    m_settings.port = qEnvironmentVariableIntValue("PGPORT");
    if (m_settings.port == 0)
        m_settings.port = 5432;
    m_settings.databaseName = qEnvironmentVariable("PGDATABASE", u"postgres"_s);
    m_settings.user = qEnvironmentVariable("PGUSER");
    m_settings.password = qEnvironmentVariable("PGPASSWORD");
    const auto connection = connect();
    connection->execute("DROP SCHEMA IF EXISTS public CASCADE;");
    connection->execute("CREATE SCHEMA public;");
}

std::unique_ptr<PostgresConnection> ThrowawayServer::connect() const {
    return std::make_unique<PostgresConnection>(m_settings);
}

} // namespace tolvane::test
