/*
 * Builds the application's menus and keeps them in step with the session. Commands go out through
 * MenuCommands, the shared updater or the models, while signals from the connection and the
 * conversations enable or hide items. The waiting submenu is filled afresh when it opens, from one
 * ordered list that its nested pages share. An event filter on the application also gives the
 * application-wide shortcuts to dialogs. Items are found again by object name, so those names are
 * part of how the code works.
 */
#include "app/shell/app_menus.hpp"

#include "app/im/im_window_rules.hpp"
#include "app/platform/app_updater.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/shell/about_dialog.hpp"
#include "app/shell/diagnostic_export.hpp"
#include "app/shell/waiting_menu_rules.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/server_pages.hpp"
#include "clientkit/session/session_controls.hpp"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <array>
#include <memory>

namespace velmorin {
namespace {

// The menu is the context of the connection, so the command cannot run once the menu is deleted.
// Without keys the item gets an empty shortcut, which eventFilter passes over.
QAction* addItem(QMenu* menu, const QString& objectName, const QString& title, std::function<void()> run,
                 const QKeySequence& keys = {}) {
    auto* action = menu->addAction(title);
    action->setObjectName(objectName);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

// Without a host, or when no address can be made of it, nothing opens and nothing is said.
void openServerPage(const ConnectionStatus& connection, std::string_view path) {
    // The session's host as given: a "host:port" text split at every colon would cut an IPv6 address.
    if (const auto host = connection.serverHost()) {
        if (const auto url = serverPage(*host, path)) {
            DesktopCalls::openPage(*url, nullptr);
        }
    }
}

} // namespace

// waiting_ is created as a child of window_, so window_ must be initialized first; the order in
// which the members are declared decides that, not this list. The build methods run before
// followSession, which looks up their items and uses waitingSeparator_.
AppMenus::AppMenus(Models models, UserDefaults& defaults, MenuCommands commands, QObject* parent)
    : QObject(parent), models_(models), defaults_(defaults), commands_(std::move(commands)),
      application_(new QMenu(QStringLiteral("&Velmorin"))), edit_(new QMenu(QStringLiteral("&Edit"))),
      window_(new QMenu(QStringLiteral("&Window"))),
      waiting_(new QMenu(QStringLiteral("Waiting Conversations"), window_)),
      help_(new QMenu(QStringLiteral("&Help"))) {
    buildApplicationMenu();
    buildEditMenu();
    buildWindowMenu();
    buildHelpMenu();
    followSession();
    // A sheet is window-modal, and a menu bar under one is blocked, its shortcuts with it: over the only
    // window with a menu bar, Quit and the other application-wide keys would do nothing. Every dialog
    // carries them too, so they answer from any sheet, alert or dialog.
    qApp->installEventFilter(this);
}

// Sees the events of all the application's objects, so the cheap test for Show comes first. Only
// actions directly in the four menus are offered: Settings, Quit, the main window and Close Window
// qualify, while the Edit items have a narrower context and stay out. Showing a dialog again does
// no harm, as a widget holds the same action only once. The event itself is passed on.
bool AppMenus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog != nullptr && dialog->isWindow()) {
            for (QMenu* menu : {application_, edit_, window_, help_}) {
                for (QAction* item : menu->actions()) {
                    if (item->shortcutContext() == Qt::ApplicationShortcut && !item->shortcut().isEmpty()) {
                        dialog->addAction(item);
                    }
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// The four menus have no parent and a menu bar does not take ownership of them, so they are
// deleted here. The waiting submenu goes with the Window menu.
AppMenus::~AppMenus() {
    for (QMenu* menu : {application_, edit_, window_, help_}) {
        delete menu;
    }
}

void AppMenus::addTo(QMenuBar& bar) const {
    for (QMenu* menu : {application_, edit_, window_, help_}) {
        bar.addMenu(menu);
    }
}

// Looks only at the top level of the four menus, so rows inside the waiting submenu are not found.
// Null means no such item, as for "checkForUpdates" when the updater has no controller.
QAction* AppMenus::action(const QString& objectName) const {
    for (QMenu* menu : {application_, edit_, window_, help_}) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == objectName) {
                return action;
            }
        }
    }
    return nullptr;
}

void AppMenus::buildApplicationMenu() {
    addItem(application_, "about", QStringLiteral("About Velmorin"), [this] { showAbout(); });
    AppUpdater& updater = AppUpdater::shared();
    if (updater.hasController()) {
        QAction* check = addItem(application_, "checkForUpdates", QStringLiteral("Check for Updates\u2026"),
                                 [&updater] { updater.checkForUpdates(); });
        // The signal only tells of changes, so the present state is read once here. With the item
        // as context, the connection ends when the item does.
        check->setEnabled(updater.canCheck());
        connect(&updater, &AppUpdater::canCheckChanged, check,
                [check, &updater] { check->setEnabled(updater.canCheck()); });
    }
    application_->addSeparator();
    addItem(
        application_, "settings", QStringLiteral("Settings\u2026"),
        [this] { commands_.openWindow("settings", std::nullopt); }, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    application_->addSeparator();
    addItem(
        application_, "quit", QStringLiteral("Quit Velmorin"), [this] { commands_.quit(); },
        QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void AppMenus::buildEditMenu() {
    // Each item asks the focused text control to do the same as its own key would.
    struct EditItem {
        // Doubles as the object name and as the name of the slot called on the focused widget, so
        // it must be spelled as Qt's text controls spell theirs, such as "selectAll".
        const char* name;
        const char* title;
        QKeySequence::StandardKey keys;
        bool separatorBefore;
    };
    static constexpr std::array items{
        EditItem{"undo", "Undo", QKeySequence::Undo, false},
        EditItem{"redo", "Redo", QKeySequence::Redo, false},
        EditItem{"cut", "Cut", QKeySequence::Cut, true},
        EditItem{"copy", "Copy", QKeySequence::Copy, false},
        EditItem{"paste", "Paste", QKeySequence::Paste, false},
        EditItem{"selectAll", "Select All", QKeySequence::SelectAll, false},
    };
    for (const EditItem& item : items) {
        if (item.separatorBefore) {
            edit_->addSeparator();
        }
        QAction* action = addItem(edit_, item.name, QString::fromLatin1(item.title), [slot = item.name] {
            if (QWidget* focused = QApplication::focusWidget()) {
                // The slot is looked up by name at run time. A focused widget that has none of
                // that name is left alone, and the call has no effect.
                QMetaObject::invokeMethod(focused, slot);
            }
        });
        // The keys are shown; the focused control answers them itself.
        action->setShortcut(QKeySequence(item.keys));
        // Replaces the application-wide context addItem gave. With that one the menu would compete
        // with the text control for the same keys, and eventFilter would add these items to
        // dialogs.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

void AppMenus::buildWindowMenu() {
    addItem(
        window_, "showMain", QStringLiteral("Velmorin"),
        [this] { commands_.openWindow("main", std::nullopt); }, QKeySequence(Qt::CTRL | Qt::Key_0));
    addItem(
        window_, "closeWindow", QStringLiteral("Close Window"),
        [] {
            // The active window is asked for at the time of the command, so the same item closes a
            // dialog that carries the shortcut as well as an ordinary window.
            if (QWidget* active = QApplication::activeWindow()) {
                active->close();
            }
        },
        QKeySequence(Qt::CTRL | Qt::Key_W));
    // Kept in a member so that followSession can hide it together with the submenu; otherwise a
    // line would be left at the end of the menu.
    waitingSeparator_ = window_->addSeparator();
    QAction* waiting = window_->addMenu(waiting_);
    waiting->setObjectName(QStringLiteral("waitingConversations"));
    connect(waiting_, &QMenu::aboutToShow, this, [this] { listWaiting(); });
}

// Rebuilds the submenu at each showing: first the leading rows, then pages for the rest, then the
// count of dropped conversations. Clearing the menu removes its actions but not the submenus,
// which are its children, hence the separate deletion.
void AppMenus::listWaiting() {
    // The pages of the last showing go with its items.
    qDeleteAll(waiting_->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    waiting_->clear();
    const BuddyList& buddies = models_.buddyList;
    // One snapshot is shared by the pages through the pointer, so their ranges keep matching the
    // list even if conversations arrive or are read while the menu is open.
    auto ordered = std::make_shared<const std::vector<WaitingConversation>>(WaitingMenuRules::ordered(
        models_.conversations.waiting(), [&buddies](const WaitingConversation& conversation) {
            // Tells the ordering which conversations are with a buddy: an IM when the buddy list
            // knows a name for its key, an outside IM by its own mark, a group chat not at all.
            switch (conversation.kind) {
            case WaitingConversation::Kind::im:
                return buddies.shownName(conversation.key).has_value();
            case WaitingConversation::Kind::outsideIM:
                return conversation.buddy;
            case WaitingConversation::Kind::groupChat:
                return false;
            }
            return false;
        }));
    // The smaller of the two numbers keeps the range inside a short list; an empty list gives a
    // count of 0 and no rows.
    listWaiting(*waiting_, *ordered,
                {.first = 0, .count = std::min(ordered->size(), WaitingMenuRules::listedFirst)});
    addWaitingPages(*waiting_, ordered, WaitingMenuRules::pages(ordered->size()));
    // Strangers' conversations let go by the keeping rule are told as a count, in the member's digits.
    if (const uint64_t dropped = models_.conversations.waitingDropped(); dropped > 0) {
        QAction* more = waiting_->addAction(
            QStringLiteral("and %1 more").arg(QLocale().toString(static_cast<qulonglong>(dropped))));
        more->setObjectName(QStringLiteral("waitingDropped"));
        // The row only informs: those conversations are no longer in the list, so there is nothing
        // to open.
        more->setEnabled(false);
    }
}

// Adds one submenu for each page but fills it only when it opens. A page is either split into
// narrower pages by this same method or, when it can't be split further, listed as rows, so a long
// list costs no more than the levels the member opens.
void AppMenus::addWaitingPages(QMenu& menu,
                               const std::shared_ptr<const std::vector<WaitingConversation>>& ordered,
                               const std::vector<WaitingMenuRules::Page>& pages) {
    for (const WaitingMenuRules::Page& page : pages) {
        auto* more = new QMenu(qs(WaitingMenuRules::pageTitle(page)), &menu);
        // Positions count from 0 in the page and from 1 in the name: a page with first 20 and
        // count 20 becomes "waitingPage:21-40".
        more->menuAction()->setObjectName(
            QStringLiteral("waitingPage:%1-%2").arg(page.first + 1).arg(page.first + page.count));
        menu.addMenu(more);
        // The captured pointer keeps the ordered list alive for as long as the submenu may open.
        // The page is copied, since the vector it comes from is gone by then.
        connect(more, &QMenu::aboutToShow, this, [this, more, ordered, page] {
            // The narrower pages of the last showing go with their items.
            qDeleteAll(more->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
            more->clear();
            const std::vector<WaitingMenuRules::Page> narrower = WaitingMenuRules::pagesOf(page);
            // No narrower pages means this one is small enough to show its conversations directly.
            if (narrower.empty()) {
                listWaiting(*more, *ordered, page);
            } else {
                addWaitingPages(*more, ordered, narrower);
            }
        });
    }
}

// Adds a row for each conversation in the page's range. The range is cut at the end of the list:
// first 20 and count 20 over 27 conversations give the rows 20 to 26.
void AppMenus::listWaiting(QMenu& menu, const std::vector<WaitingConversation>& ordered,
                           const WaitingMenuRules::Page& page) {
    const Conversations& talks = models_.conversations;
    const GroupChats& chats = models_.groupChats;
    const Buddies& buddies = models_.buddyList.buddies();
    for (std::size_t i = page.first; i < page.first + page.count && i < ordered.size(); ++i) {
        const WaitingConversation& conversation = ordered[i];
        const QString key = qs(conversation.key);
        switch (conversation.kind) {
        case WaitingConversation::Kind::im: {
            // A buddy goes by the name the list shows, also after a rename while the message waited.
            const auto buddy = buddies.find(conversation.key);
            // The command holds its own copy of the key, here and in the other two cases, because
            // the ordered list can be freed while the item still stands in the menu. Someone who
            // is not a buddy is passed on with no buddy entry, leaving the conversation's lines
            // and name to choose from.
            addItem(
                &menu, QStringLiteral("waiting:") + key,
                PlainText::command(IMWindowRules::displayName(
                    conversation.key, buddy != buddies.end() ? std::optional(buddy->second) : std::nullopt,
                    talks.linesOf(conversation.key), conversation.name)),
                [this, key = conversation.key] { commands_.openWindow("im", key); });
            break;
        }
        case WaitingConversation::Kind::groupChat: {
            // A chat the list does not hold yet goes by its id.
            const auto chat = chats.groupChats().find(conversation.key);
            addItem(&menu, QStringLiteral("waitingGroupChat:") + key,
                    PlainText::command(chat != chats.groupChats().end() ? chats.title(chat->second)
                                                                        : conversation.key),
                    [this, id = conversation.key] { commands_.openWindow("groupchat", id); });
            break;
        }
        case WaitingConversation::Kind::outsideIM:
            // Marked with its network as its window's title is.
            addItem(&menu, QStringLiteral("waitingOutside:") + key,
                    PlainText::command(conversation.name + " (" + conversation.network + ")"),
                    [this, target = conversation.key] { commands_.openWindow("aim", target); });
            break;
        }
    }
}

// The names "houseRules", "privacy" and "showTour" must stay as they are: followSession looks them
// up and uses the result without a test for null.
void AppMenus::buildHelpMenu() {
    addItem(help_, "houseRules", QStringLiteral("House Rules"),
            [this] { openServerPage(models_.connection, "/rules"); });
    addItem(help_, "privacy", QStringLiteral("Privacy"),
            [this] { openServerPage(models_.connection, "/privacy"); });
    addItem(help_, "showTour", QStringLiteral("Show the Tour Again"),
            [this] { models_.session.startTour(); });
    help_->addSeparator();
    addItem(help_, "exportDiagnosticLog", QStringLiteral("Export Diagnostic Log\u2026"), [this] {
        exportDiagnosticLog(models_.connection.connectedServer(), QApplication::activeWindow());
    });
    addItem(help_, "readChatLogs", QStringLiteral("Read Chat Logs"),
            [this] { commands_.openWindow("chatlogs", std::nullopt); });
    addItem(help_, "showChatLogs", QStringLiteral("Show Chat Logs in File Manager"),
            [this] { showChatLogFolder(); });
}

// Sets the state of the items that depend on the session, now and at each change. Both updates are
// also called directly, because the signals say nothing about the state at the start.
void AppMenus::followSession() {
    auto update = [this] {
        // The two server pages need only a connected server, while the tour waits until the member
        // is fully signed on.
        const bool connected = models_.connection.connectedServer().has_value();
        action("houseRules")->setEnabled(connected);
        action("privacy")->setEnabled(connected);
        action("showTour")->setEnabled(models_.connection.state() == ConnectionStatus::State::signedOn);
    };
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, update);
    update();
    // Shown only while a conversation waits.
    auto updateWaiting = [this] {
        // Dropped conversations count too: with an empty list and 3 dropped, the submenu still
        // shows so that its "and 3 more" row can be read.
        const bool any =
            !models_.conversations.waiting().empty() || models_.conversations.waitingDropped() > 0;
        waitingSeparator_->setVisible(any);
        waiting_->menuAction()->setVisible(any);
    };
    connect(&models_.conversations, &Conversations::waitingChanged, this, updateWaiting);
    updateWaiting();
}

void AppMenus::showAbout() {
    // Made new for each opening, so it shows the server version of that moment, and deleted on
    // closing so that panels don't pile up. open() returns at once and blocks only the parent
    // window.
    auto* dialog = new AboutDialog(models_.connection.serverVersion(), QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void AppMenus::showChatLogFolder() {
    // The folder is read from the settings at each call, so a changed choice takes effect without
    // rebuilding the menu.
    const QString folder = qs(Transcripts::folder(defaults_));
    // A folder that cannot be made is no reason not to try showing it.
    QDir().mkpath(folder);
    DesktopCalls::showFolder(folder, nullptr);
}

} // namespace velmorin
