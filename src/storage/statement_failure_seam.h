#pragma once

// Test builds only (TOLVANE_TEST_SEAMS): makes one chosen statement fail as
// the engine would, so tests can prove that a failure anywhere in a write
// leaves the database as it was. A release build has none of it.
#ifdef TOLVANE_TEST_SEAMS

#include <QString>

#include <cstdint>

namespace tolvane::statement_failure_seam {

// The engine's I/O error: what a failing disk gives at any statement.
inline constexpr int injectedCode = 10;
QString injectedMessage(std::int64_t statement);

// The statement-th statement started from now on, on any connection, fails
// with injectedCode and injectedMessage(statement) instead of running; 1 is
// the next one.
void failAt(std::int64_t statement);
// Turns the seam off; true when the chosen statement was reached and failed.
bool disarm();
// Called before every statement runs; throws when it is the chosen one.
void beforeStatement();

} // namespace tolvane::statement_failure_seam

#endif
