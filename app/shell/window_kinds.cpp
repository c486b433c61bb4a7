// The table of windows: each kind's identifier, shape, title, size, whether it comes back at the next
// start, and how its content is made.
#include "app/account/report_sheet.hpp"
#include "app/admin/admin_window.hpp"
#include "app/admin/host_chat_window.hpp"
#include "app/chatlogs/chat_logs_window.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/im_window.hpp"
#include "app/outside/network_im_window.hpp"
#include "app/outside/network_info_window.hpp"
#include "app/people/find_people_window.hpp"
#include "app/people/profile_window.hpp"
#include "app/shell/main_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/settings_window.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_services.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace velmorin {
namespace {

QWidget* mainContent(WindowContext& context, const std::optional<std::string>&) {
    return new MainWindow(SessionModels::mainWindow(context.client), context.defaults, context.windows);
}

// One window per conversation name; without a name there is nothing to show.
QWidget* imContent(WindowContext& context, const std::optional<std::string>& name) {
    if (!name) {
        return new QWidget;
    }
    return new IMWindow(SessionModels::imWindow(context.client), context.defaults, context.windows, *name);
}

// Outside-network windows are named by the account's id and the buddy's key.
QWidget* aimContent(WindowContext& context, const std::optional<std::string>& target) {
    if (!target) {
        return new QWidget;
    }
    return new NetworkIMWindow(context.networks, context.client.conversations(), context.defaults,
                               context.windows, *target);
}

QWidget* aimInfoContent(WindowContext& context, const std::optional<std::string>& target) {
    if (!target) {
        return new QWidget;
    }
    return new NetworkInfoWindow(context.networks, context.windows, *target);
}

// Opens a window of a kind with a value, for the windows that open others.
std::function<void(const std::string&, const std::optional<std::string>&)> opener(WindowRegistry& windows) {
    return [&windows](const std::string& kind, const std::optional<std::string>& value) {
        windows.open(kind, value);
    };
}

// A member is one member, and a room one room, whatever the case of the name they are opened by.
std::string caseless(const std::string& name) {
    return unicode::lowercased(name);
}

// One window per member key; without a key there is nothing to show.
QWidget* profileContent(WindowContext& context, const std::optional<std::string>& key) {
    if (!key) {
        return new QWidget;
    }
    ProfileWindow::Models models = SessionModels::profileWindow(context.client);
    BuddyList& buddies = models.buddyList;
    Operators& operators = models.operators;
    // The report sheet hangs off the profile's own window.
    auto host = std::make_shared<QPointer<QWidget>>();
    auto* window = new ProfileWindow(
        models, opener(context.windows),
        [host, &buddies, &operators](const ReportTarget& target) {
            auto* sheet = new ReportSheet(buddies, operators, target, *host ? (*host)->window() : nullptr);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->setWindowModality(Qt::WindowModal);
            sheet->open();
        },
        *key);
    *host = window;
    return window;
}

// Without a value the search starts from an empty text.
QWidget* findContent(WindowContext& context, const std::optional<std::string>& query) {
    return new FindPeopleWindow(
        SessionModels::findPeopleWindow(context.client),
        [&windows = context.windows](const std::string& kind, const std::optional<std::string>& value,
                                     WindowOpening opening) { windows.open(kind, value, opening); },
        query.value_or(""));
}

// One window per chat id; without an id there is nothing to show.
QWidget* groupChatContent(WindowContext& context, const std::optional<std::string>& id) {
    if (!id) {
        return new QWidget;
    }
    return new GroupChatWindow(SessionModels::groupChatWindow(context.client), context.defaults,
                               context.windows, *id);
}

// One window per member, by lower-cased name, showing the name as sent; only the operators' inbox opens it.
QWidget* hostChatContent(WindowContext& context, const std::optional<std::string>& member) {
    if (!member) {
        return new QWidget;
    }
    return new HostChatWindow(SessionModels::hostChatWindow(context.client, context.defaults), *member);
}

QWidget* settingsContent(WindowContext& context, const std::optional<std::string>&) {
    WindowRegistry& windows = context.windows;
    return new SettingsWindow(
        SessionModels::settingsWindow(context.client), context.defaults,
        [&windows](const std::string& id) { windows.open(id); }, context.networks);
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

QWidget* adminContent(WindowContext& context, const std::optional<std::string>&) {
    AdminModels models = SessionModels::admin(context.client);
    WindowRegistry& windows = context.windows;
    models.openHostChat = [&windows](const std::string& member) { windows.open("hostchat", member); };
    return new AdminWindow(models);
}

} // namespace

const std::vector<WindowKind>& WindowKind::all() {
    using Shape = WindowKind::Shape;
    using Owner = WindowKind::Owner;
    using AtEnd = WindowKind::AtSessionEnd;
    static const std::vector<WindowKind> kinds{
        {"main", Shape::single, "Velmorin", {280, 560}, true, mainContent},
        {"im", Shape::group, "Instant Message", {420, 360}, false, imContent, nullptr, Owner::account},
        {"aim", Shape::group, "Instant Message", {420, 360}, false, aimContent},
        {"aiminfo", Shape::group, "Info", {360, 400}, false, aimInfoContent},
        {"groupchat",
         Shape::group,
         "Group Chat",
         {620, 420},
         false,
         groupChatContent,
         nullptr,
         Owner::account},
        {"room", Shape::group, "Chat", {860, 640}, false, roomContent, caseless, Owner::account},
        {"profile",
         Shape::group,
         "Info",
         {380, 440},
         false,
         profileContent,
         caseless,
         Owner::account,
         AtEnd::closes},
        {"hostchat",
         Shape::group,
         "Velmorin Inbox",
         {420, 440},
         false,
         hostChatContent,
         caseless,
         Owner::account,
         AtEnd::goesInert},
        {"chatlogs", Shape::single, "Chat Logs", {860, 560}, false, chatLogsContent},
        // Wide enough for the search row side by side in the standard face.
        {"find",
         Shape::group,
         "Find People",
         {470, 560},
         false,
         findContent,
         nullptr,
         Owner::installation,
         AtEnd::closes},
        {"settings", Shape::settings, "Settings", {620, 600}, true, settingsContent},
        {"admin", Shape::single, "Velmorin Admin", {980, 640}, true, adminContent},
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
