#include "another_desk_first.h"

#include <utility>

namespace tolvane::test {

void AnotherDeskFirst::beforeNextTransaction(std::function<void()> change) {
    m_when = [](std::string_view sql) { return sql.starts_with("BEGIN"); };
    m_change = std::move(change);
}

void AnotherDeskFirst::beforeStatement(std::string_view chosen, std::function<void()> change) {
    m_when = [chosen](std::string_view sql) { return sql == chosen; };
    m_change = std::move(change);
}

void AnotherDeskFirst::execute(std::string_view sql, const SqlParams& params) {
    changeBefore(sql);
    m_engine.connection().execute(sql, params);
}

void AnotherDeskFirst::forEachRow(std::string_view sql, const SqlParams& params,
                                  const std::function<void(const SqlRow&)>& onRow) {
    changeBefore(sql);
    m_engine.connection().forEachRow(sql, params, onRow);
}

void AnotherDeskFirst::changeBefore(std::string_view sql) {
    if (!m_change || !m_when(sql))
        return;
    const std::function<void()> change = std::exchange(m_change, {});
    change();
    m_changed = true;
}

} // namespace tolvane::test
