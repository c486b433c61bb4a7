// The windows the member did not open, against the loopback server: IMs and group-chat lines from a
// flood of strangers and of chats never known take a bounded number of windows together, a buddy's
// message gets a window ahead of them, and every conversation left waiting is reached from the Window
// menu (buddies' first) and marked on the buddy list.
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/buddylist/buddy_row_delegate.hpp"
#include "app/groupchats/group_chat_window.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/im_window.hpp"
#include "app/outside/network_im_window.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/shell/outside_im_opening.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/waiting_menu_rules.hpp"
#include "app/tests/im/flood_fixture.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_controls.hpp"
#include "clientkit/session/session_messages.hpp"
#include "oscar/oscar.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/aim/loopback_toc_server.hpp"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeView>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace velmorin {
namespace {

using testing::eventually;
using testing::FloodTest;
using Kind = WaitingConversation::Kind;

class UnaskedWindowsTest : public FloodTest {
protected:
    std::size_t waiting(Kind kind) const {
        const std::vector<WaitingConversation> all = ada->conversations().waiting().newestFirst();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const auto& c) { return c.kind == kind; }));
    }

    // A name one member leaves and another takes: the window open on it follows the one who left,
    // through each rename of the chain, with its draft; the name's new holder, arriving as `arrival`
    // says, gets a window of their own showing their line at once, headed with their own number; and
    // both windows are saved to open again under what they show now.
    static constexpr int64_t newcomer = 4242;
    void newcomerTakesGracesName(const std::vector<ServerMessage>& arrival) {
        QWidget* window = windows->open("im", "grace");
        ASSERT_NE(window, nullptr);
        auto* im = window->findChild<IMWindow*>();
        im->compose().setDraft("half a thought", {});
        const auto number = ada->buddyList().number("grace");
        ASSERT_TRUE(number);
        ASSERT_NE(*number, newcomer);
        server.send("Ada", server::Renamed{.number = *number, .from = "Grace", .to = "Gracie"});
        server.send("Ada", server::Renamed{.number = *number, .from = "Gracie", .to = "Gray"});
        ASSERT_TRUE(eventually([&] { return ada->buddyList().buddies().contains("gray"); }));
        EXPECT_EQ(windows->find("im", "gray"), window);
        EXPECT_EQ(im->key(), "gray");

        for (const ServerMessage& message : arrival) {
            server.send("Ada", message);
        }
        ASSERT_TRUE(eventually([&] { return windows->find("im", "grace") != nullptr; }));
        QCoreApplication::processEvents();
        QWidget* theirs = windows->find("im", "grace");
        EXPECT_NE(theirs, window);
        EXPECT_EQ(theirs->findChild<IMWindow*>()->key(), "grace");
        const QString header = theirs->findChild<HeaderStrip*>()->title();
        EXPECT_TRUE(header.contains(QString::number(newcomer))) << header.toStdString();
        EXPECT_FALSE(header.contains(QString::number(*number))) << header.toStdString();
        EXPECT_EQ(open<IMWindow>(), 2U);
        EXPECT_EQ(im->key(), "gray");
        EXPECT_EQ(windows->find("im", "gray"), window);
        EXPECT_EQ(im->compose().draft(), "half a thought");
        ASSERT_FALSE(ada.linesWith("grace").empty());
        EXPECT_EQ(ada.linesWith("grace").back().text, "hi, I am the new Grace");

        const auto savedNames = [&] {
            const auto saved = ada.defaults->stringListMap("openIMs");
            const std::vector<std::string> names =
                saved && saved->size() == 1U ? saved->begin()->second : std::vector<std::string>{};
            return std::set<std::string>(names.begin(), names.end());
        };
        EXPECT_TRUE(eventually([&] {
            return savedNames() == std::set<std::string>{"gray", "grace"};
        })) << savedNames().size()
            << " saved";
    }

    void strangersWrite(std::size_t count, std::string_view batch) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = std::string(batch) + std::to_string(i);
            server.send("Ada", server::Im{.from = name, .text = "hello", .id = name});
        }
    }

    QMenu& waitingMenu() const {
        QAction* item = menus->action(QStringLiteral("waitingConversations"));
        EXPECT_TRUE(item != nullptr && item->isVisible());
        emit item->menu()->aboutToShow();
        return *item->menu();
    }

    // Every item of the waiting menu and of each of its pages at every depth, in the order shown,
    // until the menu is shown again; no level holds more than a screen's column.
    std::vector<QAction*> everyWaitingItem() const {
        std::vector<QAction*> items;
        addItems(waitingMenu(), items);
        return items;
    }

    // The menu's last item, the count of strangers let go by the keeping rule, taken off the items.
    static QAction* takeCount(std::vector<QAction*>& items) {
        if (items.empty() || items.back()->objectName() != QStringLiteral("waitingDropped")) {
            return nullptr;
        }
        QAction* count = items.back();
        items.pop_back();
        return count;
    }

    static void addItems(QMenu& menu, std::vector<QAction*>& items) {
        EXPECT_LE(menu.actions().size(), static_cast<qsizetype>(WaitingMenuRules::mostItems))
            << menu.title().toStdString();
        for (QAction* action : menu.actions()) {
            if (QMenu* page = action->menu()) {
                emit page->aboutToShow();
                addItems(*page, items);
            } else {
                items.push_back(action);
            }
        }
    }
};

// A thousand strangers ahead of a buddy: the strangers fill the places that are theirs, the buddy's
// message still opens its window; once every place is taken the buddy's next message waits at the
// head of the Window menu, marked on the buddy list, and every stranger is reached from the menu.
TEST_F(UnaskedWindowsTest, ABuddyIsNeverHiddenBehindAThousandStrangers) {
    constexpr std::size_t strangers = 1'000;
    strangersWrite(strangers, "Stranger");
    // The newest wait by the one keeping rule; the rest are counted.
    ASSERT_TRUE(eventually([&] {
        return waiting(Kind::im) == Conversations::keptUnseen &&
               ada->conversations().waitingDropped() ==
                   strangers - Conversations::strangersWindows - Conversations::keptUnseen;
    })) << waiting(Kind::im)
        << " waiting, " << ada->conversations().waitingDropped() << " counted";
    QCoreApplication::processEvents();
    EXPECT_EQ(open<IMWindow>(), Conversations::strangersWindows);

    grace->conversations().sendIM("Ada", "it's me", {});
    ASSERT_TRUE(eventually([&] { return windows->find("im", "grace") != nullptr; }))
        << "the buddy gets a window ahead of strangers";
    EXPECT_FALSE(ada->conversations().waits("grace"));

    // The member opens strangers' talks from the menu until every place is taken, and closes Grace's.
    std::size_t opened = 0;
    for (std::size_t i = open<IMWindow>(); i <= Conversations::unaskedWindows; ++i, ++opened) {
        waitingMenu().actions().front()->trigger();
    }
    windows->find("im", "grace")->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(open<IMWindow>(), Conversations::unaskedWindows);

    auto* list = new BuddyListWindow(SessionModels::buddyListWindow(*ada), windows->networks(), *ada.defaults,
                                     *windows);
    const std::unique_ptr<QWidget> listHolder(list);
    QSignalSpy redrawn(&list->model(), &BuddyListModel::dataChanged);
    const auto graceLook = [&] {
        auto* rows = dynamic_cast<BuddyRowDelegate*>(list->tree().itemDelegate());
        return rows->lookOf(ada->buddyList().buddies().at("grace"));
    };
    EXPECT_FALSE(graceLook().waiting);

    grace->conversations().sendIM("Ada", "hello?", {});
    ASSERT_TRUE(eventually([&] { return ada->conversations().waits("grace"); }));
    EXPECT_EQ(windows->find("im", "grace"), nullptr);
    EXPECT_TRUE(graceLook().waiting) << "the buddy list marks the buddy whose message waits";
    EXPECT_FALSE(redrawn.isEmpty()) << "and draws its rows again";

    // Grace first, then the newest stranger; and every waiting conversation once, through the pages.
    const std::size_t count = ada->conversations().waiting().size();
    EXPECT_EQ(
        waitingMenu().actions().size(),
        static_cast<qsizetype>(WaitingMenuRules::listedFirst + WaitingMenuRules::pages(count).size() + 1));
    std::vector<QAction*> items = everyWaitingItem();
    QAction* dropped = takeCount(items);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->text(),
              QStringLiteral("and %1 more")
                  .arg(QLocale().toString(static_cast<qulonglong>(ada->conversations().waitingDropped()))));
    ASSERT_GE(items.size(), 2U);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("waiting:grace"));
    EXPECT_EQ(items[0]->text(), QStringLiteral("Grace"));
    EXPECT_EQ(items[1]->objectName(), QStringLiteral("waiting:stranger%1").arg(strangers - 1 - opened));
    std::set<QString> listed;
    for (QAction* item : items) {
        listed.insert(item->objectName());
    }
    EXPECT_EQ(listed.size(), items.size());
    EXPECT_EQ(listed.size(), count);

    // The oldest waiting stranger, last on the last page, opens with its line.
    const std::string oldest = ada->conversations().waiting().newestFirst().back().key;
    ASSERT_EQ(items.back()->objectName(), QStringLiteral("waiting:") + QString::fromStdString(oldest));
    items.back()->trigger();
    auto* window = windows->find("im", oldest);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<IMWindow*>()->log().model().rowCount(), 1);

    items[0]->trigger();
    ASSERT_NE(windows->find("im", "grace"), nullptr);
    EXPECT_EQ(windows->find("im", "grace")->findChild<IMWindow*>()->log().model().rowCount(),
              static_cast<int>(ada.linesWith("grace").size()));
    EXPECT_EQ(ada.linesWith("grace").back().text, "hello?");
    EXPECT_FALSE(ada->conversations().waits("grace"));
    EXPECT_FALSE(graceLook().waiting);
}

// A waiting conversation whose lines are in the chat log alone (let go from memory) is listed by the
// name its sender gave, not by its key.
TEST_F(UnaskedWindowsTest, AWaitingConversationWithoutLinesIsListedByItsSendersName) {
    strangersWrite(Conversations::strangersWindows + 1, "Stranger");
    ASSERT_TRUE(eventually([&] { return waiting(Kind::im) == 1; }));
    const std::string name = "Stranger" + std::to_string(Conversations::strangersWindows);
    const std::string key = unicode::lowercased(name);
    ada->conversations().changeConversations([&](LinesByKey& talks) { talks.erase(key); });
    const std::vector<QAction*> items = everyWaitingItem();
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("waiting:") + QString::fromStdString(key));
    EXPECT_EQ(items[0]->text(), QString::fromStdString(name));
}

// A buddy renamed while their message waits keeps it waiting under the new name: the mark on the list,
// the head of the Window menu, and the window that opens from there with the line.
TEST_F(UnaskedWindowsTest, ABuddyRenamedWhileTheirMessageWaitsStillWaits) {
    strangersWrite(Conversations::unaskedWindows, "Stranger");
    ASSERT_TRUE(eventually([&] {
        return waiting(Kind::im) == Conversations::unaskedWindows - Conversations::strangersWindows;
    }));
    while (open<IMWindow>() < Conversations::unaskedWindows) {
        waitingMenu().actions().front()->trigger();
        QCoreApplication::processEvents();
    }
    grace->conversations().sendIM("Ada", "before the rename", {});
    ASSERT_TRUE(eventually([&] { return ada->conversations().waits("grace"); }));
    const auto number = ada->buddyList().number("grace");
    ASSERT_TRUE(number);

    server.send("Ada", server::Renamed{.number = *number, .from = "Grace", .to = "Gracie"});
    ASSERT_TRUE(eventually([&] { return ada->buddyList().buddies().contains("gracie"); }));
    EXPECT_TRUE(ada->conversations().waits("gracie"));
    EXPECT_FALSE(ada->conversations().waits("grace"));
    auto* list = new BuddyListWindow(SessionModels::buddyListWindow(*ada), windows->networks(), *ada.defaults,
                                     *windows);
    const std::unique_ptr<QWidget> listHolder(list);
    auto* rows = dynamic_cast<BuddyRowDelegate*>(list->tree().itemDelegate());
    EXPECT_TRUE(rows->lookOf(ada->buddyList().buddies().at("gracie")).waiting);

    QAction* first = waitingMenu().actions().front();
    EXPECT_EQ(first->objectName(), QStringLiteral("waiting:gracie"));
    EXPECT_EQ(first->text(), QStringLiteral("Gracie"));
    first->trigger();
    auto* window = windows->find("im", "gracie");
    ASSERT_NE(window, nullptr);
    const auto& shown = window->findChild<IMWindow*>()->log().model();
    ASSERT_GE(shown.rowCount(), 1);
    EXPECT_EQ(ada.linesWith("gracie").front().text, "before the rename");
    EXPECT_FALSE(ada->conversations().waits("gracie"));
}

// A buddy renamed while their IM is open keeps the one window: it is found under the new name, and an
// IM from the new name comes to it rather than to a second window of the same conversation.
TEST_F(UnaskedWindowsTest, ARenamedBuddysOpenIMIsTheWindowForTheNewName) {
    QWidget* window = windows->open("im", "grace");
    ASSERT_NE(window, nullptr);
    const auto number = ada->buddyList().number("grace");
    ASSERT_TRUE(number);
    server.send("Ada", server::Renamed{.number = *number, .from = "Grace", .to = "Gracie"});
    ASSERT_TRUE(eventually([&] { return ada->buddyList().buddies().contains("gracie"); }));
    EXPECT_EQ(windows->find("im", "gracie"), window);
    server.send("Ada", server::Im{.from = "Gracie", .text = "after the rename", .id = "renamed-1"});
    ASSERT_TRUE(eventually([&] {
        return !ada.linesWith("gracie").empty() && ada.linesWith("gracie").back().text == "after the rename";
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(open<IMWindow>(), 1U);
    EXPECT_EQ(windows->open("im", "gracie"), window);
}

// A stranger renamed before writing again is spelt as the rename sent the name, in the title and the
// header of a window open on them and of one that opens from the Window menu, not in the folded key.
TEST_F(UnaskedWindowsTest, ARenamedStrangersWindowShowsTheNewNameAsSent) {
    strangersWrite(Conversations::strangersWindows + 1, "S");
    const std::string opened = "S0";
    const std::string waiter = "S" + std::to_string(Conversations::strangersWindows);
    ASSERT_TRUE(eventually([&] { return ada->conversations().waits(unicode::lowercased(waiter)); }));
    QCoreApplication::processEvents();
    ASSERT_NE(windows->find("im", "s0"), nullptr);

    server.send("Ada", server::Renamed{.number = 600'005, .from = opened, .to = "RenamedFive"});
    server.send("Ada", server::Renamed{.number = 600'017, .from = waiter, .to = "Renamed17"});
    ASSERT_TRUE(eventually([&] { return ada->conversations().waits("renamed17"); }));
    QAction* first = waitingMenu().actions().front();
    EXPECT_EQ(first->text(), QStringLiteral("Renamed17"));
    first->trigger();
    QCoreApplication::processEvents();

    for (const auto& [key, name] :
         {std::pair{"renamedfive", "RenamedFive"}, std::pair{"renamed17", "Renamed17"}}) {
        SCOPED_TRACE(name);
        QWidget* window = windows->find("im", key);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(name) + QStringLiteral(" \u2014 Instant Message"));
        auto* header = window->findChild<HeaderStrip*>(QStringLiteral("imHeader"));
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->title().startsWith(QString::fromUtf8(name))) << header->title().toStdString();
    }
}

// Other members' renames leave an open window's lines as they were: each window read its lines afresh
// and drew itself again on every one, so a flood of renames cost windows times lines.
TEST_F(UnaskedWindowsTest, OthersRenamesLeaveAnOpenWindowsLinesUndrawn) {
    constexpr std::size_t renamed = 200;
    strangersWrite(Conversations::strangersWindows + renamed, "S");
    const std::string last = "s" + std::to_string(Conversations::strangersWindows + renamed - 1);
    ASSERT_TRUE(eventually([&] { return ada->conversations().waits(last); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(open<IMWindow>(), Conversations::strangersWindows);

    // Paints of each open window's lines, from now on.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    for (QWidget* window : windows->windows()) {
        if (auto* log = window->findChild<ChatLog*>(); log != nullptr && window->isVisible()) {
            log->viewport()->installEventFilter(&paints);
        }
    }
    for (std::size_t i = Conversations::strangersWindows; i < Conversations::strangersWindows + renamed;
         ++i) {
        server.send("Ada", server::Renamed{.number = 600'000 + static_cast<int64_t>(i),
                                           .from = "S" + std::to_string(i),
                                           .to = "T" + std::to_string(i)});
    }
    const std::string lastRenamed = "t" + std::to_string(Conversations::strangersWindows + renamed - 1);
    ASSERT_TRUE(eventually([&] { return ada->conversations().waits(lastRenamed); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // The window's own member renamed: it follows, its lines read under the new name.
    server.send("Ada", server::Renamed{.number = 600'000, .from = "S0", .to = "T0"});
    ASSERT_TRUE(eventually([&] { return windows->find("im", "t0") != nullptr; }));
    auto* log = windows->find("im", "t0")->findChild<ChatLog*>();
    ASSERT_FALSE(log->model().lines().empty());
    EXPECT_EQ(log->model().lines().front().text, "hello");
}

// The newcomer is named by their IM's number, or by a presence before an IM without one.
// An IM under a name new to the client from the number a window is open with: one member, one
// conversation, the window showing the name as sent, headed with the same number.
TEST_F(UnaskedWindowsTest, AnIMUnderANewNameFromAnOpenWindowsNumberComesToThatWindow) {
    QWidget* window = windows->open("im", "grace");
    ASSERT_NE(window, nullptr);
    auto* im = window->findChild<IMWindow*>();
    const auto number = ada->buddyList().number("grace");
    ASSERT_TRUE(number);
    server.send(
        "Ada",
        server::Im{.from = "Grace Renamed", .text = "same me", .id = "renamed-1", .fromNumber = *number});
    ASSERT_TRUE(eventually([&] { return !ada.linesWith("grace renamed").empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(open<IMWindow>(), 1U);
    EXPECT_EQ(windows->find("im", "grace renamed"), window);
    EXPECT_EQ(im->key(), "grace renamed");
    EXPECT_EQ(im->displayName(), "Grace Renamed");
    EXPECT_EQ(ada.linesWith("grace renamed").back().text, "same me");
    const QString header = window->findChild<HeaderStrip*>()->title();
    EXPECT_TRUE(header.startsWith(QStringLiteral("Grace Renamed"))) << header.toStdString();
    EXPECT_TRUE(header.endsWith(QStringLiteral("#") + QString::number(*number))) << header.toStdString();
}

// The same with no window: a conversation waiting in the Window menu goes on under the new name, still
// waiting, in its one place in the menu.
TEST_F(UnaskedWindowsTest, AnIMUnderANewNameFromAWaitingConversationsNumberCarriesThatConversation) {
    strangersWrite(Conversations::strangersWindows, "Stranger");
    const auto write = [&](const std::string& from, int64_t number, const std::string& text) {
        server.send("Ada", server::Im{.from = from, .text = text, .id = from + text, .fromNumber = number});
    };
    write("Early", 700'001, "first");
    // News after it, short of what would let the early one go by the keeping rule.
    strangersWrite(Conversations::keptUnseen - 30, "Later");
    write("Late", 700'002, "first");
    ASSERT_TRUE(eventually([&] { return ada->conversations().waits("late"); }));
    ASSERT_TRUE(ada->conversations().waits("early"));
    ASSERT_TRUE(ada->conversations().conversations().contains("late"));
    const std::size_t waitingBefore = ada->conversations().waiting().size();

    write("Early Renamed", 700'001, "second");
    write("Late Renamed", 700'002, "second");
    ASSERT_TRUE(eventually([&] {
        return ada->conversations().waits("early renamed") && ada->conversations().waits("late renamed");
    }));
    EXPECT_FALSE(ada->conversations().waits("early"));
    EXPECT_FALSE(ada->conversations().waits("late"));
    EXPECT_EQ(ada->conversations().waiting().size(), waitingBefore);
    EXPECT_FALSE(ada->conversations().conversations().contains("late"));
    const std::vector<ChatLine> lines = ada.linesWith("late renamed");
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines.front().text, "first");
    EXPECT_EQ(lines.back().text, "second");
    // The rename names them as they were listed, never by the lower-cased key.
    for (const auto& [key, line] : {std::pair{"late renamed", "Late is now known as Late Renamed."},
                                    std::pair{"early renamed", "Early is now known as Early Renamed."}}) {
        const std::vector<ChatLine> carried = ada.linesWith(key);
        EXPECT_TRUE(std::any_of(carried.begin(), carried.end(), [&](const ChatLine& each) {
            return each.text == line;
        })) << line;
    }
    const std::vector<QAction*> items = everyWaitingItem();
    const auto listed = [&](const QString& name) {
        return std::count_if(items.begin(), items.end(),
                             [&](QAction* item) { return item->objectName() == name; });
    };
    EXPECT_EQ(listed(QStringLiteral("waiting:early renamed")), 1);
    EXPECT_EQ(listed(QStringLiteral("waiting:early")), 0);
}

// Only the conversation that has the number goes on under a new name: a stranger who wrote under a
// buddy's name, then under one of their own, never carries the buddy's conversation away.
TEST_F(UnaskedWindowsTest, AnImpostorsNewNameLeavesTheBuddysConversationWhereItIs) {
    grace->conversations().sendIM("Ada", "hi, it's Grace", {});
    ASSERT_TRUE(eventually([&] { return windows->find("im", "grace") != nullptr; }));
    const auto number = ada->buddyList().number("grace");
    ASSERT_TRUE(number);
    constexpr int64_t impostor = 700'003;
    ASSERT_NE(*number, impostor);
    server.send(
        "Ada",
        server::Im{.from = "Grace", .text = "it is me, honest", .id = "impostor-1", .fromNumber = impostor});
    ASSERT_TRUE(eventually([&] { return ada.linesWith("grace").back().text == "it is me, honest"; }));
    QCoreApplication::processEvents();
    windows->find("im", "grace")->close();
    QCoreApplication::processEvents();

    server.send(
        "Ada",
        server::Im{.from = "Mallory", .text = "now as myself", .id = "impostor-2", .fromNumber = impostor});
    ASSERT_TRUE(eventually([&] { return !ada.linesWith("mallory").empty(); }));
    EXPECT_TRUE(ada->buddyList().buddies().contains("grace"));
    EXPECT_FALSE(ada->buddyList().buddies().contains("mallory"));
    ASSERT_FALSE(ada.linesWith("grace").empty());
    EXPECT_EQ(ada.linesWith("grace").front().text, "hi, it's Grace");
    EXPECT_EQ(ada.linesWith("mallory").size(), 1U);
    EXPECT_FALSE(ada->conversations().state().renamedKeys.contains("grace"));
}

TEST_F(UnaskedWindowsTest, AWindowFollowsAChainOfRenamesAndTheNamesNewHolderGetsAWindowOfTheirOwn) {
    newcomerTakesGracesName({server::Im{
        .from = "Grace", .text = "hi, I am the new Grace", .id = "newg-1", .fromNumber = newcomer}});
}

TEST_F(UnaskedWindowsTest, ANewHolderNamedByAPresenceGetsTheirOwnWindowForAnIMWithoutANumber) {
    newcomerTakesGracesName(
        {server::PresenceMessage{.buddy = {.name = "Grace", .number = newcomer, .status = Status::online}},
         server::Im{.from = "Grace", .text = "hi, I am the new Grace", .id = "newg-1"}});
}

GroupChatMessage lineIn(const std::string& chat, std::size_t i) {
    return {.id = chat + "-1",
            .seq = 1,
            .chat = chat,
            .kind = "message",
            .from = "Stranger" + std::to_string(i),
            .fromNumber = 900'000 + static_cast<int64_t>(i),
            .text = "hi",
            .at = 1'700'000'000'000};
}

// Lines in as many chats as the session keeps of those the server puts the member in unasked take the
// same places as strangers' IMs: one bound for both kinds. The rest wait, reached from the Window menu; a
// buddy's IM still opens. (Chats past the keeping bound are let go; the session's floods test that.)
TEST_F(UnaskedWindowsTest, AFloodOfGroupChatsSharesTheOneBoundWithIMs) {
    constexpr std::size_t chats = Keeping::kept;
    for (std::size_t i = 0; i < chats; ++i) {
        const std::string id = "chat-" + std::to_string(i);
        server.send(
            "Ada",
            server::GroupChatState{
                .chat = {.id = id, .members = {{.name = "Ada"}, {.name = "Stranger" + std::to_string(i)}}}});
        server.send("Ada", server::GroupChatMessageMessage{.message = lineIn(id, i)});
    }
    ASSERT_TRUE(eventually(
        [&] { return waiting(Kind::groupChat) == chats - Conversations::strangersWindows; }, 90'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(open<GroupChatWindow>(), Conversations::strangersWindows);

    // A stranger's IM finds the strangers' places taken by the chats; a buddy's does not.
    strangersWrite(1, "Late");
    grace->conversations().sendIM("Ada", "still here", {});
    ASSERT_TRUE(eventually([&] { return windows->find("im", "grace") != nullptr; }));
    EXPECT_TRUE(ada->conversations().waits("late0"));
    EXPECT_EQ(open<IMWindow>(), 1U);

    // Every chat is reached by its title and opens from there.
    const std::vector<QAction*> items = everyWaitingItem();
    EXPECT_EQ(items.size(), ada->conversations().waiting().size());
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("waiting:late0"));
    const std::string oldest = "chat-" + std::to_string(Conversations::strangersWindows);
    ASSERT_EQ(items.back()->objectName(),
              QStringLiteral("waitingGroupChat:") + QString::fromStdString(oldest));
    EXPECT_EQ(items.back()->text().toStdString(),
              "Stranger" + std::to_string(Conversations::strangersWindows));
    items.back()->trigger();
    EXPECT_NE(windows->find("groupchat", oldest), nullptr);
    EXPECT_FALSE(ada->conversations().waiting().contains({Kind::groupChat, oldest}));
}

// An outside network's IMs take the same places: a burst from many TOC strangers fills the strangers'
// places and no more, the rest wait in the Window menu under their names and their network, the
// account's own buddy still gets a window, and a Velmorin stranger finds the places taken.
TEST_F(UnaskedWindowsTest, AnOutsideNetworksFloodSharesTheOneBound) {
    aimtest::LoopbackTOCServer toc;
    ASSERT_TRUE(toc.start());
    toc.addAccount("Tia Toc", "tia-pass", {{"Pals", {"Ron Toc"}}});
    const std::unique_ptr<UserDefaults> tiaDefaults = UserDefaults::inMemory();
    Networks networks(*tiaDefaults, NetworkServices{});
    NetworkAccount account = NetworkAccount::make("Tia Toc");
    account.host = "127.0.0.1";
    account.port = toc.port();
    account.kind = AIMProtocol::toc;
    networks.save(account, "tia-pass");
    const QUuid tia = QUuid::fromString(QString::fromStdString(account.id));
    windows = std::make_unique<WindowRegistry>(*ada, *ada.defaults, networks);
    openOutsideIMsThroughTheBound((*ada).controls(), (*ada).conversations(), networks, *windows);
    networks.signOn(tia);
    ASSERT_TRUE(eventually([&] { return networks.connection(tia)->isOnline(); }));
    const auto target = [&](const std::string& name) {
        return MainWindowRules::outsideConversation(tia, OSCAR::normalize(name));
    };

    // VELMORIN_BURST_SENDERS sets a larger burst by hand.
    const int strangers = qEnvironmentVariableIsSet("VELMORIN_BURST_SENDERS")
                              ? qEnvironmentVariableIntValue("VELMORIN_BURST_SENDERS")
                              : 300;
    for (int i = 0; i < strangers; ++i) {
        toc.inject("Tia Toc", fmt::format("IM_IN2:T{:05}:F:F:toc burst line {}", i, i));
    }
    const auto waitingOutside =
        std::min<std::size_t>(strangers - Conversations::strangersWindows, Conversations::keptUnseen);
    ASSERT_TRUE(eventually([&] { return waiting(Kind::outsideIM) == waitingOutside; }, 300'000))
        << waiting(Kind::outsideIM) << " waiting";
    QCoreApplication::processEvents();
    EXPECT_EQ(open<NetworkIMWindow>(), Conversations::strangersWindows);

    toc.inject("Tia Toc", "IM_IN2:Ron Toc:F:F:it's Ron");
    ASSERT_TRUE(eventually([&] { return windows->find("aim", target("Ron Toc")) != nullptr; }))
        << "the account's buddy gets a window ahead of strangers";
    strangersWrite(1, "Late");
    ASSERT_TRUE(eventually([&] { return ada->conversations().waits("late0"); }));
    EXPECT_EQ(open<IMWindow>(), 0U);

    // Each waiting conversation once, the newest first, an outside one named with its network; the
    // strangers let go by the keeping rule, the Velmorin one's place among them too, are counted.
    std::vector<QAction*> items = everyWaitingItem();
    const std::size_t letGo = strangers - Conversations::strangersWindows + 1 - Conversations::keptUnseen;
    if (QAction* dropped = takeCount(items)) {
        EXPECT_EQ(dropped->text(), QStringLiteral("and %1 more").arg(letGo));
    } else {
        EXPECT_EQ(static_cast<std::size_t>(strangers) - Conversations::strangersWindows + 1,
                  Conversations::keptUnseen);
    }
    EXPECT_EQ(items.size(), ada->conversations().waiting().size());
    ASSERT_GE(items.size(), 2U);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("waiting:late0"));
    const std::string newest = fmt::format("T{:05}", strangers - 1);
    EXPECT_EQ(items[1]->objectName(),
              QStringLiteral("waitingOutside:") + QString::fromStdString(target(newest)));
    EXPECT_EQ(items[1]->text(), QString::fromStdString(newest + " (127.0.0.1)"));
    // The oldest waiting one, last, opens its window with its line and waits no more.
    const std::string oldest = target(fmt::format("T{:05}", Conversations::strangersWindows + letGo));
    ASSERT_EQ(items.back()->objectName(), QStringLiteral("waitingOutside:") + QString::fromStdString(oldest));
    items.back()->trigger();
    QWidget* window = windows->find("aim", oldest);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->findChild<NetworkIMWindow*>()->log(), nullptr);
    EXPECT_EQ(window->findChild<NetworkIMWindow*>()->log()->model().rowCount(), 1);
    EXPECT_FALSE(ada->conversations().waiting().contains({Kind::outsideIM, oldest}));

    // Once every place is taken the buddy's next IM waits, at the head of the menu ahead of every stranger.
    windows->find("aim", target("Ron Toc"))->close();
    for (int next = Conversations::strangersWindows + 1;
         open<NetworkIMWindow>() < Conversations::unaskedWindows; ++next) {
        windows->open("aim", target(fmt::format("T{:05}", next)));
    }
    toc.inject("Tia Toc", "IM_IN2:Ron Toc:F:F:still me");
    ASSERT_TRUE(eventually([&] {
        return ada->conversations().waiting().contains({Kind::outsideIM, target("Ron Toc")});
    }));
    EXPECT_EQ(windows->find("aim", target("Ron Toc")), nullptr);
    QAction* head = waitingMenu().actions().front();
    EXPECT_EQ(head->objectName(),
              QStringLiteral("waitingOutside:") + QString::fromStdString(target("Ron Toc")));
    EXPECT_EQ(head->text(), QStringLiteral("Ron Toc (127.0.0.1)"));
    auto list = std::make_unique<BuddyListWindow>(SessionModels::buddyListWindow(*ada), networks,
                                                  *ada.defaults, *windows);
    auto* rows = dynamic_cast<BuddyRowDelegate*>(list->tree().itemDelegate());
    const ListRow::Outside ron{.buddy = networks.connection(tia)->buddies().at("rontoc"),
                               .connection = networks.connection(tia)};
    EXPECT_TRUE(rows->waits(ron)) << "the buddy list marks the outside buddy whose IM waits";
    head->trigger();
    EXPECT_NE(windows->find("aim", target("Ron Toc")), nullptr);
    EXPECT_FALSE(rows->waits(ron));
    list.reset();
    windows.reset();
}

// A line for a chat the member is not in (never was, or has left) opens nothing, waits for nothing and
// keeps nothing: such a window could only say the member is not in it.
TEST_F(UnaskedWindowsTest, ALineForAChatTheMemberIsNotInIsDropped) {
    const std::string chat = server.residentStartsGroupChat("Grace", "Crowd", {"Ada"});
    ASSERT_TRUE(eventually([&] { return !ada->groupChats().groupChatInvites().empty(); }));
    // Invited is not in it yet.
    server.send("Ada", server::GroupChatMessageMessage{.message = lineIn(chat, 1)});
    for (std::size_t i = 0; i < 3; ++i) {
        server.send("Ada",
                    server::GroupChatMessageMessage{.message = lineIn("ghost-" + std::to_string(i), i)});
    }
    // A buddy's IM after them shows they were read.
    grace->conversations().sendIM("Ada", "after the ghosts", {});
    ASSERT_TRUE(eventually([&] { return windows->find("im", "grace") != nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(open<GroupChatWindow>(), 0U);
    EXPECT_EQ(waiting(Kind::groupChat), 0U);
    EXPECT_TRUE(ada->groupChats().groupChats().empty());
    EXPECT_TRUE(ada->groupChats().groupChatLines().empty());
}

// A chat whose line waits, left before the member opened it, leaves the Window menu with it: the
// member is no longer in it to open.
TEST_F(UnaskedWindowsTest, AChatLeftWhileItWaitsNoLongerWaits) {
    strangersWrite(Conversations::strangersWindows, "Stranger");
    ASSERT_TRUE(eventually([&] { return open<IMWindow>() == Conversations::strangersWindows; }));
    const std::string chat = server.residentStartsGroupChat("Grace", "Crowd", {"Ada"});
    ASSERT_TRUE(eventually([&] { return !ada->groupChats().groupChatInvites().empty(); }));
    ada->groupChats().answerGroupChatInvite(chat, true);
    // Accepting opens the chat's window; the member closes it.
    ASSERT_TRUE(eventually([&] { return windows->find("groupchat", chat) != nullptr; }));
    windows->find("groupchat", chat)->close();
    QCoreApplication::processEvents();
    grace->groupChats().sendToGroupChat(chat, "anyone?", {});
    ASSERT_TRUE(eventually([&] { return ada->conversations().waiting().contains({Kind::groupChat, chat}); }));
    EXPECT_TRUE(menus->action(QStringLiteral("waitingConversations"))->isVisible());

    ada->groupChats().leaveGroupChat(chat);
    ASSERT_TRUE(eventually([&] { return !ada->groupChats().groupChats().contains(chat); }));
    EXPECT_FALSE(ada->conversations().waiting().contains({Kind::groupChat, chat}));
    EXPECT_FALSE(menus->action(QStringLiteral("waitingConversations"))->isVisible());
}

TEST(WaitingMenuRulesTest, BuddiesComeFirstAndThePagesReachEveryOne) {
    WaitingConversations waiting;
    for (const char* key : {"s1", "b1", "s2", "b2", "s3"}) {
        waiting.add({Kind::im, key});
    }
    waiting.add({Kind::im, "s1"});
    waiting.add({Kind::groupChat, "b3"});
    const auto ordered = WaitingMenuRules::ordered(
        waiting, [](const WaitingConversation& c) { return c.kind == Kind::im && c.key.starts_with('b'); });
    std::vector<std::string> keys;
    for (const WaitingConversation& c : ordered) {
        keys.push_back(c.key);
    }
    // News for one already waiting makes it the newest; a chat is never a buddy.
    EXPECT_EQ(keys, (std::vector<std::string>{"b2", "b1", "b3", "s1", "s3", "s2"}));

    using Page = WaitingMenuRules::Page;
    struct Case {
        std::size_t count;
        std::vector<Page> pages;
    };
    // Nine pages at most beside the first twenty: the menu's last place is the count of those let go.
    std::vector<Page> nines;
    for (std::size_t first = 20; first < 290; first += 30) {
        nines.push_back({first, 30});
    }
    for (const Case& c :
         {Case{0, {}}, Case{20, {}}, Case{21, {{20, 1}}}, Case{290, nines}, Case{291, {{20, 271}}}}) {
        EXPECT_EQ(WaitingMenuRules::pages(c.count), c.pages) << c.count;
    }
    EXPECT_EQ(WaitingMenuRules::pagesOf({20, 30}), std::vector<Page>{});
    EXPECT_EQ(WaitingMenuRules::pagesOf({20, 31}), (std::vector<Page>{{20, 30}, {50, 1}}));

    // However many wait, every level holds at most a column of items, the levels cover each
    // conversation once in order, and the depth grows with the logarithm of the count.
    for (const std::size_t count : {0UL, 1UL, 30UL, 31UL, 1'000UL, 1'000'000UL}) {
        std::size_t next = 0;
        std::size_t deepest = 0;
        const std::function<void(const std::vector<Page>&, std::size_t)> walk =
            [&](const std::vector<Page>& pages, std::size_t depth) {
                deepest = std::max(deepest, depth);
                for (const Page& page : pages) {
                    const std::vector<Page> narrower = WaitingMenuRules::pagesOf(page);
                    ASSERT_LE(narrower.size(), WaitingMenuRules::mostItems);
                    ASSERT_EQ(page.first, next) << count;
                    if (narrower.empty()) {
                        ASSERT_LE(page.count, WaitingMenuRules::mostItems);
                        next += page.count;
                    } else {
                        walk(narrower, depth + 1);
                        ASSERT_EQ(next, page.first + page.count) << count;
                    }
                }
            };
        next = std::min(count, WaitingMenuRules::listedFirst);
        const std::vector<Page> top = WaitingMenuRules::pages(count);
        EXPECT_LE(next + top.size(), WaitingMenuRules::mostItems) << count;
        walk(top, 1);
        EXPECT_EQ(next, count);
        EXPECT_LE(deepest,
                  count < 2
                      ? 1
                      : static_cast<std::size_t>(std::log(static_cast<double>(count)) / std::log(30.0)) + 1)
            << count;
    }
    EXPECT_EQ(WaitingMenuRules::pageTitle({.first = 20, .count = 50}), "More (21\u201370)");
}

} // namespace
} // namespace velmorin
