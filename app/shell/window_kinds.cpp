// The table of windows. Kinds whose windows come with later work open empty, with their title.
#include "app/chatlogs/chat_logs_window.hpp"
#include "app/im/im_window.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/settings_window.hpp"
#include "app/frame/window_registry.hpp"
#include "clientkit/session/session_services.hpp"

#include <QWidget>

namespace velmorin {
namespace {

QWidget* emptyContent(WindowContext&, const std::optional<std::string>&) { return new QWidget; }

QWidget* mainContent(WindowContext& context, const std::optional<std::string>&) {
    return new MainWindow(context.client, context.defaults, context.windows);
}

// One window per conversation name; without a name there is nothing to show.
QWidget* imContent(WindowContext& context, const std::optional<std::string>& name) {
    if (!name) {
        return new QWidget;
    }
    return new IMWindow(SessionModels::imWindow(context.client), context.defaults, context.windows, *name);
}

QWidget* settingsContent(WindowContext& context, const std::optional<std::string>&) {
    WindowRegistry& windows = context.windows;
    return new SettingsWindow(context.client, context.defaults, [&windows](const std::string& id) { windows.open(id); });
}

// One window per room key; without a key there is nothing to show.
QWidget* roomContent(WindowContext& context, const std::optional<std::string>& key) {
    if (!key) {
        return new QWidget;
    }
    return new RoomWindow(SessionModels::roomWindow(context.client), context.defaults, context.windows, *key);
}

QWidget* directoryContent(WindowContext& context, const std::optional<std::string>&) {
    return new DirectoryWindow(SessionModels::directoryWindow(context.client), context.windows);
}

// The logs under the folder the settings name at each scan.
QWidget* chatLogsContent(WindowContext& context, const std::optional<std::string>&) {
    UserDefaults& defaults = context.defaults;
    return new ChatLogsWindow([&defaults] { return Transcripts::folder(defaults); });
}

} // namespace

const std::vector<WindowKind>& WindowKind::all() {
    using Shape = WindowKind::Shape;
    static const std::vector<WindowKind> kinds{
        {"main", Shape::single, "Velmorin", {280, 560}, true, mainContent},
        {"im", Shape::group, "Instant Message", {420, 360}, false, imContent},
        {"aim", Shape::group, "Instant Message", {420, 360}, false, emptyContent},
        {"aiminfo", Shape::group, "Info", {360, 400}, false, emptyContent},
        {"groupchat", Shape::group, "Group Chat", {620, 420}, false, emptyContent},
        {"room", Shape::group, "Chat", {860, 640}, false, roomContent},
        {"profile", Shape::group, "Info", {380, 440}, false, emptyContent},
        {"hostchat", Shape::group, "Velmorin Inbox", {420, 440}, false, emptyContent},
        {"chatlogs", Shape::single, "Chat Logs", {860, 560}, false, chatLogsContent},
        // Without a value the search starts from an empty text.
        {"find", Shape::group, "Find People", {460, 560}, false, emptyContent},
        {"settings", Shape::settings, "Settings", {620, 600}, true, settingsContent},
        {"admin", Shape::single, "Velmorin Admin", {980, 640}, true, emptyContent},
        {"directory", Shape::single, "Room Directory", {420, 440}, true, directoryContent},
    };
    return kinds;
}

const WindowKind* WindowKind::find(std::string_view id) {
    for (const WindowKind& kind : all()) {
        if (kind.id == id) {
            return &kind;
        }
    }
    return nullptr;
}

} // namespace velmorin
