#pragma once

#include "gui/app/single_message_app.h"

namespace tolvane {

inline constexpr auto alreadyRunningText =
    u"Tolvane Services is already running for this data folder.";

// The one screen of a second copy started on a data folder that a running copy
// holds; it touches nothing and ends when its window closes.
class AlreadyRunningApp final : public SingleMessageApp {
    Q_OBJECT

public:
    explicit AlreadyRunningApp(QWidget* parent = nullptr);
};

} // namespace tolvane
