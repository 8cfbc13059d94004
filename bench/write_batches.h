#pragma once

#include <cstdint>

struct sqlite3;

namespace tolvane::bench {

// Groups the many small write transactions of a generator into a few large
// ones. Every repository operation runs in a transaction of its own, and at a
// hundred thousand jobs committing each one (encrypting every page it
// touched) takes most of the generation's time. While the batches run, the
// engine's authorizer turns the operations' own BEGIN, COMMIT and ROLLBACK
// into statements that do nothing, so their writes join the batch's
// transaction. Throwaway data only: a failure leaves the batch half written,
// and the generator gives up on the whole file.
class WriteBatches {
public:
    // Constructed before the database opens: catches the one connection the
    // process opens next.
    WriteBatches();
    ~WriteBatches();
    WriteBatches(const WriteBatches&) = delete;
    WriteBatches& operator=(const WriteBatches&) = delete;

    // After the open: sets the generator's connection up (no rollback
    // journal, no waiting for the disk, a large page cache) and begins the
    // first batch.
    void begin();
    // Counts one unit of work and commits the batch after every `size` of them.
    void step(std::int64_t size);
    // Commits the last batch and hands transactions back to the operations.
    void finish();

private:
    // The batch's own statements, which the authorizer lets through.
    void executeOwn(const char* sql);

    sqlite3* m_handle = nullptr;
    bool m_ownStatement = false;
    std::int64_t m_steps = 0;
};

} // namespace tolvane::bench
