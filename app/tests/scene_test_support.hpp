#pragma once
// What the tests over screenshot mode's scenes and over drawn pixels share: the scenes' windows made
// as screenshot mode makes them, on settings of their own, and the contrast of two colours.
#include "app/appearance/color_math.hpp"
#include "app/frame/window_registry.hpp"
#include "app/screenshots/sample_sessions.hpp"
#include "app/screenshots/snapshot_scenes.hpp"
#include "app/screenshots/snapshots.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include <QColor>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmorin::testing {

// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white), as the windows
// measure it.
inline double contrast(const QColor& one, const QColor& other) {
    return ColorMath::contrast(one, other);
}

// A widget in a scene's report: its class and its object's name.
inline QString describe(const QWidget* widget) {
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) +
           (name.isEmpty() ? QString() : " \"" + name + '"');
}

// The scenes' windows, each over its sample session, with the neutral settings screenshot mode uses
// and the look its command line asks for ("--skin <package>").
class SceneWindows {
public:
    explicit SceneWindows(const std::vector<std::string>& arguments = {}) {
        Snapshots::Isolated isolated = Snapshots::isolateSettings(*defaults, arguments);
        skins_ = std::move(isolated.skins);
        if (isolated.lookProblem) {
            ADD_FAILURE() << *isolated.lookProblem;
        }
    }

    // Makes the windows of the scenes the filter takes, in the table's order.
    void open(const std::function<bool(const std::string& id)>& wanted) {
        for (const SnapshotScene& scene : SnapshotScenes::all()) {
            if (!wanted(scene.id)) {
                continue;
            }
            ChatClient* session = nullptr;
            WindowRegistry* registry = nullptr;
            if (scene.session) {
                session = &sessions[*scene.session];
                auto& slot = registries_[*scene.session];
                if (!slot) {
                    slot = std::make_unique<WindowRegistry>(*session, *defaults);
                }
                registry = slot.get();
            }
            SceneSetting setting{.session = session, .windows = registry, .defaults = *defaults};
            windows.emplace_back(scene.id, Snapshots::sceneWindow(scene, scene.make(setting)));
        }
    }

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    SampleSessions sessions{*defaults};
    std::vector<std::pair<std::string, std::unique_ptr<QWidget>>> windows;

private:
    std::unique_ptr<Snapshots::SkinFolder> skins_;
    std::map<SampleSession, std::unique_ptr<WindowRegistry>> registries_;
};

} // namespace velmorin::testing
