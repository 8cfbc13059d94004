#include "platform/data_protection.h"
#include "platform/errors.h"
#include "platform/private_file.h"
#include "platform/secure_random.h"
#include "platform/user_config_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Blob layout: "TVDP", version 1, a 12-byte nonce, the AES-256-GCM ciphertext
// and its 16-byte tag. The first five bytes are authenticated as well.
namespace tolvane {
namespace {

constexpr int headerSize = 5;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;
constexpr int masterKeySize = 32;

QByteArray blobHeader() { return QByteArrayLiteral("TVDP\x01"); }

[[noreturn]] void fail(std::int32_t code, const QString& sentence) { throw PlatformError(code, sentence); }

QString masterKeyFolder() { return userConfigFolder(data_protection_code::masterKeyUnavailable); }

QString masterKeyPath() { return masterKeyFolder() + u"/data-protection.key"_s; }

std::optional<QByteArray> readMasterKey() {
    QFile file(masterKeyPath());
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        fail(data_protection_code::masterKeyUnavailable, u"The data-protection key cannot be read."_s);
    QByteArray key = file.readAll();
    if (key.size() != masterKeySize)
        fail(data_protection_code::masterKeyUnavailable, u"The data-protection key is damaged."_s);
    return key;
}

// Created once and never rewritten. The key reaches its name complete, so an
// interrupted first start cannot leave an empty key behind, and a concurrent
// creator that loses reads the winner's key instead.
QByteArray readOrCreateMasterKey() {
    if (auto existing = readMasterKey()) return *existing;
    const QString folder = masterKeyFolder();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray folderPath = QFile::encodeName(folder);
    if (::mkdir(folderPath.constData(), 0700) != 0 && errno != EEXIST)
        fail(data_protection_code::masterKeyUnavailable,
             u"The data-protection folder cannot be created."_s);
    const QByteArray key = secureRandomBytes(masterKeySize);
    bool created = false;
    try {
        created = createPrivateFile(masterKeyPath(), key);
    } catch (const PlatformError&) {
        fail(data_protection_code::masterKeyUnavailable,
             u"The data-protection key cannot be created."_s);
    }
    return created ? key : readMasterKey().value();
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) fail(data_protection_code::badData, u"The cipher is unavailable."_s);
    return context;
}

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytes(QByteArray& data) { return reinterpret_cast<unsigned char*>(data.data()); }

} // namespace

QByteArray protectForCurrentUser(const QByteArray& plain) {
    const QByteArray key = readOrCreateMasterKey();
    const QByteArray header = blobHeader();
    const QByteArray nonce = secureRandomBytes(nonceSize);
    QByteArray cipherText(plain.size(), Qt::Uninitialized);
    QByteArray tag(tagSize, Qt::Uninitialized);
    auto context = newContext();
    int length = 0;
    const bool sealed =
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(header), headerSize) == 1 &&
        EVP_EncryptUpdate(context.get(), bytes(cipherText), &length, bytes(plain), int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), bytes(cipherText) + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) == 1;
    if (!sealed) fail(data_protection_code::badData, u"The data could not be protected."_s);
    return header + nonce + cipherText + tag;
}

QByteArray unprotectForCurrentUser(const QByteArray& blob) {
    const auto key = readMasterKey();
    if (!key) fail(data_protection_code::masterKeyMissing, u"The data-protection key is missing."_s);
    const QByteArray header = blobHeader();
    if (blob.size() < headerSize + nonceSize + tagSize || !blob.startsWith(header))
        fail(data_protection_code::invalidData, u"The protected data has an unknown form."_s);
    const QByteArray nonce = blob.mid(headerSize, nonceSize);
    const QByteArray cipherText = blob.mid(headerSize + nonceSize, blob.size() - headerSize - nonceSize - tagSize);
    QByteArray tag = blob.right(tagSize);
    QByteArray plain(cipherText.size(), Qt::Uninitialized);
    auto context = newContext();
    int length = 0;
    const bool opened =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(*key), bytes(nonce)) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(header), headerSize) == 1 &&
        EVP_DecryptUpdate(context.get(), bytes(plain), &length, bytes(cipherText), int(cipherText.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), bytes(plain) + length, &length) == 1;
    if (!opened) fail(data_protection_code::badData, u"The protected data failed its integrity check."_s);
    return plain;
}

} // namespace tolvane
