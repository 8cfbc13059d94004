#pragma once

#include "gui/app/single_message_app.h"

namespace tolvane {

inline constexpr auto databaseStartupFailureText =
    u"The encrypted local database could not be opened. No application data was changed.";

// The one screen shown when the database cannot be opened: a single centred
// text, an empty title, no actions.
class DatabaseStartupFailureApp final : public SingleMessageApp {
    Q_OBJECT

public:
    explicit DatabaseStartupFailureApp(QWidget* parent = nullptr);
};

} // namespace tolvane
