#include "storage/key_store_text.h"
#include "platform/errors.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

namespace tolvane {

QByteArray keyStoreText(const KeyStoreEntries& entries) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : entries)
        object[name.toStdString()] = value.toStdString();
    return QByteArray::fromStdString(object.dump());
}

KeyStoreEntries keyStoreEntriesFromText(const QByteArray& plain) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(plain);
    if (decoder.hasError())
        throw FormatError(QString::fromUtf16(keyStoreNotUtf8Message));

    nlohmann::ordered_json parsed;
    try {
        parsed = nlohmann::ordered_json::parse(decoded.toStdString());
    } catch (const nlohmann::json::exception&) {
        // The parser's own message quotes the text it read, which may hold the key.
        throw FormatError(QString::fromUtf16(keyStoreNotJsonMessage));
    }
    if (!parsed.is_object())
        throw FormatError(QString::fromUtf16(keyStoreInvalidMessage));

    KeyStoreEntries entries;
    for (const auto& [name, value] : parsed.items()) {
        if (value.is_string())
            entries.emplace_back(QString::fromStdString(name),
                                 QString::fromStdString(value.get<std::string>()));
    }
    return entries;
}

} // namespace tolvane
