#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace tolvane {

inline constexpr auto keyStoreInvalidMessage = u"The database key store is invalid.";
inline constexpr auto keyStoreNotUtf8Message = u"The database key store is not valid UTF-8.";
inline constexpr auto keyStoreNotJsonMessage = u"The database key store is not valid JSON.";

// The key store's entries in file order.
using KeyStoreEntries = std::vector<std::pair<QString, QString>>;

// The key store's plain content: a compact JSON object of string entries,
// UTF-8. A name given twice keeps its first place and its last value.
QByteArray keyStoreText(const KeyStoreEntries& entries);

// The string entries of the plain content in file order; members of other
// types are skipped. Throws FormatError when the text is not UTF-8, not JSON
// or not an object.
KeyStoreEntries keyStoreEntriesFromText(const QByteArray& plain);

} // namespace tolvane
