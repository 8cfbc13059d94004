#include "another_desk_first.h"

#include <utility>

namespace tolvane::test {

void AnotherDeskFirst::execute(std::string_view sql, const SqlParams& params) {
    if (m_change && sql.starts_with("BEGIN")) {
        const std::function<void()> change = std::exchange(m_change, {});
        change();
        m_changed = true;
    }
    m_engine.connection().execute(sql, params);
}

} // namespace tolvane::test
