#pragma once

namespace tolvane {

// An opened encrypted database, as handed from startup to the workspace. It
// offers its holders nothing of its own; repositories reach the connection.
class ApplicationDatabase {
public:
    virtual ~ApplicationDatabase() = default;
};

} // namespace tolvane
