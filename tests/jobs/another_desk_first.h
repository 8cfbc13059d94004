#pragma once

#include "storage/database_connection.h"
#include "storage/transaction.h"

#include <functional>
#include <string_view>

namespace tolvane::test {

// The engine a fixture runs on, seen through a connection that lets another
// desk commit a change at a chosen point of an operation: just before its
// next write transaction begins (after what it reads first, before its own
// writes), or just before a chosen statement. A repository over it meets what
// a desk of a shared office meets; the change itself runs on the engine
// directly.
class AnotherDeskFirst final : public DatabaseConnectionSource, public DatabaseConnection {
public:
    explicit AnotherDeskFirst(DatabaseConnectionSource& engine)
        : m_engine(engine) {}

    void beforeNextTransaction(std::function<void()> change);
    void beforeStatement(std::string_view sql, std::function<void()> change);
    // True once the change has run.
    bool changed() const { return m_changed; }

    DatabaseConnection& connection() override { return *this; }
    DatabaseEngine engine() const override { return m_engine.connection().engine(); }
    void execute(std::string_view sql, const SqlParams& params = {}) override;
    void forEachRow(std::string_view sql, const SqlParams& params,
                    const std::function<void(const SqlRow&)>& onRow) override;
    int changes() const override { return m_engine.connection().changes(); }
    bool inTransaction() const override { return m_engine.connection().inTransaction(); }

private:
    void changeBefore(std::string_view sql);

    DatabaseConnectionSource& m_engine;
    std::function<bool(std::string_view)> m_when;
    std::function<void()> m_change;
    bool m_changed = false;
};

} // namespace tolvane::test
