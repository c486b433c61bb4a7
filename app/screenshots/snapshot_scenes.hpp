#pragma once
// The fifty-one scenes of screenshot mode, in the order they are made and written: each names its file,
// its size in points, the sample session its view shows and whether it sits on the window colour.
#include "app/screenshots/sample_sessions.hpp"

#include <QSize>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace velmorin {

class UserDefaults;
class WindowRegistry;

// What a scene's view is made with: its session (none when the table names none) and a window
// registry over that session, for the windows that open others.
struct SceneSetting {
    ChatClient* session;
    WindowRegistry* windows;
    UserDefaults& defaults;
};

struct SnapshotScene {
    // The file's name without ".png"; not unique by its leading number.
    std::string id;
    QSize size;
    std::optional<SampleSession> session;
    // Placed on the window colour; the others draw their own background.
    bool backing = false;
    std::function<QWidget*(SceneSetting& setting)> make;
};

namespace SnapshotScenes {

const std::vector<SnapshotScene>& all();

} // namespace SnapshotScenes
} // namespace velmorin
