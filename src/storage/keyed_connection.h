#pragma once

#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <memory>
#include <string>

namespace tolvane {

// The key store's base64url text as key bytes; throws FormatError.
QByteArray decodeDatabaseKey(const QString& keyText);

// SQLCipher's raw-key literal, x'…' around the key as lowercase hexadecimal:
// its only content is digits made here, never a caller's text.
std::string rawKeyLiteral(const QByteArray& key);

// Opens the file with the raw key and proves that the engine is SQLCipher,
// that the key fits and that every page's authentication code holds, all
// before anything is written. Throws the engine's error otherwise, with the
// connection closed.
std::unique_ptr<SqliteConnection> openKeyedConnection(const QString& path, const QByteArray& key);

// As openKeyedConnection, but the pages beyond the first are left unchecked:
// the caller runs checkEveryPage before anything is written, or has it run
// over a connection of its own (DeferredPageCheck).
std::unique_ptr<SqliteConnection>
openKeyedConnectionUnchecked(const QString& path, const QByteArray& key,
                             SqliteConnection::Access access = SqliteConnection::Access::readWrite);

// Reads every page of the file and checks its authentication code. Throws
// DatabaseError(SQLITE_CORRUPT) with the engine's first complaint when a
// page does not hold.
void checkEveryPage(SqliteConnection& connection);

// The check of every page, run later than the open and elsewhere: over a
// read-only connection of its own, so that it may take its time on another
// thread while the open connection waits for its verdict. It holds a copy of
// the key, wiped when it goes.
class DeferredPageCheck {
public:
    DeferredPageCheck(QString path, QByteArray key);
    ~DeferredPageCheck();
    DeferredPageCheck(DeferredPageCheck&& other) noexcept;
    DeferredPageCheck& operator=(DeferredPageCheck&& other) noexcept;
    DeferredPageCheck(const DeferredPageCheck&) = delete;
    DeferredPageCheck& operator=(const DeferredPageCheck&) = delete;

    const QString& path() const { return m_path; }
    // Opens, checks and closes; throws as checkEveryPage, or the engine's
    // error when the file no longer opens.
    void run() const;

private:
    QString m_path;
    QByteArray m_key;
};

// Test builds only (TOLVANE_TEST_SEAMS): lets a test hold a deferred check
// before it reads a page, to look at the program while the check runs. A
// release build runs each check without a word.
namespace page_check_seam {
#ifdef TOLVANE_TEST_SEAMS
// The next deferred checks call hold first, on their own thread; an empty
// hold turns the seam off.
void holdWith(std::function<void()> hold);
void reached();
#else
inline void reached() {}
#endif
} // namespace page_check_seam

} // namespace tolvane
