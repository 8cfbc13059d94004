// The key store's plain content: any text is either refused with a format
// error or read into entries that are written and read back unchanged.
#include "fuzz_check.h"
#include "platform/errors.h"
#include "storage/key_store_text.h"

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyStoreEntries entries;
    try {
        entries = keyStoreEntriesFromText(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const FormatError&) {
        return 0;
    }
    const QByteArray written = keyStoreText(entries);
    KeyStoreEntries again;
    try {
        again = keyStoreEntriesFromText(written);
    } catch (const FormatError&) {
        fuzzCheck(false, "written entries read back", QString::fromUtf8(written));
    }
    fuzzCheck(again == entries, "entries read back unchanged", QString::fromUtf8(written));
    return 0;
}
