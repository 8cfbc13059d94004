#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tolvane {

// Hashes SQL text the same whether it is held or only viewed, so a map keyed
// by statements is searched without copying the text on every query.
struct SqlTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view sql) const noexcept {
        return std::hash<std::string_view>{}(sql);
    }
};

template <typename Value>
using SqlTextMap = std::unordered_map<std::string, Value, SqlTextHash, std::equal_to<>>;

} // namespace tolvane
