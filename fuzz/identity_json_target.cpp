// An account's JSON form, as the earlier release stored it: any JSON is either
// refused with a format error or read into an account whose own JSON form
// reads back to the same account.
#include "fuzz_check.h"
#include "identity/local_identity.h"
#include "platform/errors.h"

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (json.is_discarded())
        return 0;
    LocalIdentity identity;
    try {
        identity = LocalIdentity::fromJson(json);
    } catch (const FormatError&) {
        return 0;
    }
    const auto written = identity.toJson();
    LocalIdentity again;
    try {
        again = LocalIdentity::fromJson(nlohmann::ordered_json::parse(written.dump()));
    } catch (const FormatError& failure) {
        fuzzCheck(false, "an account's own JSON reads back", failure.displayText());
    }
    fuzzCheck(again == identity, "an account reads back unchanged",
              QString::fromStdString(written.dump()));
    return 0;
}
