// The scene table. Scenes whose windows come with later work open empty, with their title.
#include "app/chatlogs/chat_logs_window.hpp"
#include "app/im/im_window.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/settings_window.hpp"
#include "app/shell/window_registry.hpp"
#include "clientkit/session/session_services.hpp"

#include <QWidget>

namespace velmorin {
namespace {

// Has the same signature as the other content functions so that it can stand in a table row. Each
// call makes a new widget without a parent, which the caller has to take over.
QWidget* emptyContent(SceneContext&, const std::optional<std::string>&) { return new QWidget; }

QWidget* mainContent(SceneContext& context, const std::optional<std::string>&) {
    return new MainWindow(context.client, context.defaults, context.windows);
}

// One window per conversation name; without a name there is nothing to show.
QWidget* imContent(SceneContext& context, const std::optional<std::string>& name) {
    if (!name) {
        return new QWidget;
    }
    return new IMWindow(SessionModels::imWindow(context.client), context.defaults, context.windows, *name);
}

QWidget* settingsContent(SceneContext& context, const std::optional<std::string>&) {
    WindowRegistry& windows = context.windows;
    // The capture refers to the registry itself, not to the context, so the callback may outlive
    // the context but not the registry.
    return new SettingsWindow(context.client, context.defaults, [&windows](const std::string& id) { windows.open(id); });
}

// The logs under the folder the settings name at each scan.
QWidget* chatLogsContent(SceneContext& context, const std::optional<std::string>&) {
    UserDefaults& defaults = context.defaults;
    // Looks the folder up at each call instead of keeping a path, so a changed setting takes
    // effect without a new window. The defaults must outlive the window.
    return new ChatLogsWindow([&defaults] { return Transcripts::folder(defaults); });
}

} // namespace

// The table is built on the first call and lives until the process exits, so references and
// pointers to its rows stay valid.
const std::vector<Scene>& Scene::all() {
    using Kind = Scene::Kind;
    // The ids are the strings that callers pass to the registry, such as "aim" from the outside IM
    // opener. Renaming one here means renaming it there too.
    static const std::vector<Scene> scenes{
        {"main", Kind::single, "Velmorin", {280, 560}, true, mainContent},
        {"im", Kind::group, "Instant Message", {420, 360}, false, imContent},
        {"aim", Kind::group, "Instant Message", {420, 360}, false, emptyContent},
        {"aiminfo", Kind::group, "Info", {360, 400}, false, emptyContent},
        {"groupchat", Kind::group, "Group Chat", {620, 420}, false, emptyContent},
        {"room", Kind::group, "Chat", {860, 640}, false, emptyContent},
        {"profile", Kind::group, "Info", {380, 440}, false, emptyContent},
        {"hostchat", Kind::group, "Velmorin Inbox", {420, 440}, false, emptyContent},
        {"chatlogs", Kind::single, "Chat Logs", {860, 560}, false, chatLogsContent},
        // Without a value the search starts from an empty text.
        {"find", Kind::group, "Find People", {460, 560}, false, emptyContent},
        {"settings", Kind::settings, "Settings", {620, 600}, true, settingsContent},
        {"admin", Kind::single, "Velmorin Admin", {980, 640}, true, emptyContent},
        {"directory", Kind::single, "Room Directory", {420, 440}, true, emptyContent},
    };
    return scenes;
}

// Compares ids exactly, so "main" finds its row while "Main" gives null, and callers must check
// for that. The first match wins, so ids must stay distinct.
const Scene* Scene::find(std::string_view id) {
    for (const Scene& scene : all()) {
        if (scene.id == id) {
            return &scene;
        }
    }
    return nullptr;
}

} // namespace velmorin
