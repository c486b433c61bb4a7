// What a hostile member or server can send an IM window, against the loopback server: a rainbow line
// of the longest message, a line far longer than any member can send, and a flood of new senders,
// live and offline. Each must cost bounded work and windows; nothing received is lost.
#include "app/im/chat_log.hpp"
#include "app/im/format_runs.hpp"
#include "app/im/im_window.hpp"
#include "app/im/row_document_layout.hpp"
#include "app/tests/im/flood_fixture.hpp"
#include "app/tests/widget_work_count.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/text/formatting_settings.hpp"
#include "protocol/records/text/readable_color.hpp"
#include "protocol/records/text_limits.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QAction>
#include <QElapsedTimer>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace velmorin {
namespace {

using testing::eventually;
using testing::FloodTest;

class IMFloodTest : public FloodTest {
protected:
    IMWindow* imWindow(const std::string& key) const {
        QWidget* window = windows->find("im", key);
        return window != nullptr ? window->findChild<IMWindow*>() : nullptr;
    }

    std::size_t openIMWindows() const { return open<IMWindow>(); }

    // The Window menu's waiting conversations by key, from every page of it, each page shown as the
    // member opens it.
    std::map<std::string, QAction*> listedWaiting() const {
        std::map<std::string, QAction*> listed;
        const std::function<void(QMenu*)> read = [&](QMenu* menu) {
            emit menu->aboutToShow();
            for (QAction* action : menu->actions()) {
                if (action->menu() != nullptr) {
                    read(action->menu());
                } else if (action->objectName().startsWith(QStringLiteral("waiting:"))) {
                    listed.emplace(action->objectName().mid(8).toStdString(), action);
                }
            }
        };
        QAction* item = menus->action(QStringLiteral("waitingConversations"));
        if (item != nullptr && item->menu() != nullptr) {
            read(item->menu());
        }
        return listed;
    }
};

TEST_F(IMFloodTest, ARainbowOfTheLongestMessageIsDrawnInItsColoursAndLaidOutOnce) {
    grace.defaults->set(FormattingSettings::Keys::color, std::string(TextStyle::rainbow));
    const std::string text(static_cast<std::size_t>(TextLimits::message), 'w');
    grace->conversations().sendIM("Ada", text, {});
    ASSERT_TRUE(eventually(
        [&] { return imWindow("grace") != nullptr && imWindow("grace")->log().model().rowCount() == 1; }));
    const ChatLog& log = imWindow("grace")->log();
    ASSERT_EQ(log.model().line(0).text, text);
    ASSERT_TRUE(log.model().line(0).style.has_value());

    ChatLogRow row = log.rowFor(0);
    QTextDocument& document = *row.document;
    auto* layout = dynamic_cast<RowDocumentLayout*>(document.documentLayout());
    ASSERT_NE(layout, nullptr);
    // Written run by run, it is laid out when it is first measured, once.
    EXPECT_EQ(layout->passes(), 0);
    document.setTextWidth(300);
    EXPECT_GT(document.size().height(), 0);
    EXPECT_EQ(layout->passes(), 1);

    // Every letter of the message stands alone in a colour its neighbours do not share, the hues
    // going round the rainbow.
    const QString shown = document.toPlainText();
    const int first = static_cast<int>(shown.indexOf(u'w'));
    ASSERT_GE(first, 0);
    const std::vector<FormatRun> runs = formatRuns(document, first, first + static_cast<int>(text.size()));
    ASSERT_EQ(runs.size(), text.size());
    std::set<QRgb> colours;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        colours.insert(runs[i].format.foreground().color().rgb());
        if (i > 0) {
            EXPECT_NE(runs[i].format.foreground().color(), runs[i - 1].format.foreground().color()) << i;
        }
    }
    EXPECT_EQ(colours.size(), static_cast<std::size_t>(ReadableColor::rainbowHues));
}

TEST_F(IMFloodTest, AReceivedLineLongerThanAnyMessageIsCutOnScreenAndKeptWhole) {
    const std::string text(250'000, 'x');
    server.send(
        "Ada",
        server::Im{.from = "Grace", .text = text, .id = "long-1", .style = TextStyle{.color = "rainbow"}});
    ASSERT_TRUE(eventually(
        [&] { return imWindow("grace") != nullptr && imWindow("grace")->log().model().rowCount() == 1; }));
    // The session keeps (and logs) what came; the row draws the longest message of it, and an ellipsis
    // that stands for the rest.
    EXPECT_EQ(ada.linesWith("grace").back().text.size(), text.size());
    const ChatLogRow row = imWindow("grace")->log().rowFor(0);
    EXPECT_EQ(row.document->toPlainText().toStdString(),
              "Grace: " + std::string(static_cast<std::size_t>(TextLimits::message), 'x') + "\u2026");
}

// New senders beyond the bound wait in the Window menu, live or offline; opening one from there
// shows its window with its message.
TEST_F(IMFloodTest, AFloodOfNewSendersOpensABoundedNumberOfWindowsAndTheRestWait) {
    constexpr std::size_t senders = Conversations::strangersWindows + 5;
    const auto name = [](std::string_view batch, std::size_t i) {
        return std::string(batch) + std::to_string(100 + i);
    };
    struct Delivery {
        std::string_view batch;
        bool offline;
    };
    for (const Delivery delivery : {Delivery{"Live", false}, Delivery{"Stored", true}}) {
        SCOPED_TRACE(delivery.batch);
        std::vector<OfflineMessage> stored;
        for (std::size_t i = 0; i < senders; ++i) {
            const std::string id = name(delivery.batch, i);
            if (delivery.offline) {
                stored.push_back(
                    {.id = id, .from = name(delivery.batch, i), .text = "hello", .at = 1'700'000'000'000});
            } else {
                server.send("Ada", server::Im{.from = name(delivery.batch, i), .text = "hello", .id = id});
            }
        }
        if (delivery.offline) {
            server.send("Ada", server::OfflineMessages{.list = stored});
        }
        const std::string last = unicode::lowercased(name(delivery.batch, senders - 1));
        ASSERT_TRUE(eventually([&] { return !ada.linesWith(last).empty(); }));
        QCoreApplication::processEvents();
        // None of them is a buddy: the places kept for buddies stay free.
        EXPECT_EQ(openIMWindows(), Conversations::strangersWindows);
        const std::string batch = unicode::lowercased(std::string(delivery.batch));
        KeySet waiting;
        for (const WaitingConversation& conversation : ada->conversations().waiting().newestFirst()) {
            if (conversation.key.starts_with(batch)) {
                waiting.insert(conversation.key);
            }
        }
        EXPECT_EQ(waiting.size(), senders - Conversations::strangersWindows);
        EXPECT_TRUE(waiting.contains(last));
        EXPECT_EQ(imWindow(last), nullptr);
        for (std::size_t i = 0; i < senders; ++i) {
            EXPECT_EQ(ada.linesWith(unicode::lowercased(name(delivery.batch, i))).size(), 1U)
                << "nothing is lost";
        }

        QAction* item = menus->action(QStringLiteral("waitingConversations"));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isVisible());
        emit item->menu()->aboutToShow();
        const QList<QAction*> listed = item->menu()->actions();
        ASSERT_EQ(static_cast<std::size_t>(listed.size()), ada->conversations().waiting().size());
        QAction* pick =
            item->menu()->findChild<QAction*>(QStringLiteral("waiting:") + QString::fromStdString(last));
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->text().toStdString(), name(delivery.batch, senders - 1)) << "the name as it was sent";
        pick->trigger();
        ASSERT_NE(imWindow(last), nullptr);
        EXPECT_EQ(imWindow(last)->log().model().rowCount(), 1);
        EXPECT_FALSE(ada->conversations().waits(last));

        // All closed, the next batch starts from none open.
        for (QWidget* window : windows->windows()) {
            window->close();
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(openIMWindows(), 0U);
    }
}

// A server's whole buddy lists, one buddy each and each a new name, with sixteen IM windows and a
// profile window open: a window whose buddy a list leaves as it was does no work, and one whose buddy
// it changes shows the change.
TEST_F(IMFloodTest, WholeBuddyListsLeaveTheWindowsOfBuddiesTheyDontChangeAlone) {
    std::vector<std::string> pals;
    for (int i = 0; i < 16; ++i) {
        pals.push_back("pal" + std::to_string(i));
        windows->open("im", pals.back());
    }
    windows->open("profile", "pal0");
    std::vector<std::unique_ptr<testing::WidgetWorkCount>> work;
    const auto idle = [&] {
        return std::all_of(work.begin(), work.end(), [](const auto& count) { return count->layouts() == 0; });
    };
    // Counted from when the windows, laid out as they opened, have nothing left to do.
    ASSERT_TRUE(eventually([&] {
        work.clear();
        for (QWidget* window : windows->windows()) {
            work.push_back(std::make_unique<testing::WidgetWorkCount>(*window));
        }
        QCoreApplication::processEvents();
        return idle();
    }));
    work.clear();
    for (QWidget* window : windows->windows()) {
        work.push_back(std::make_unique<testing::WidgetWorkCount>(*window));
    }
    const int lists = qEnvironmentVariableIsSet("VELMORIN_BUDDY_LISTS")
                          ? qEnvironmentVariableIntValue("VELMORIN_BUDDY_LISTS")
                          : 2'000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < lists; ++i) {
        server.send("Ada", server::Buddies{.list = {Presence{.name = "New" + std::to_string(i),
                                                             .status = Status::online}}});
    }
    ASSERT_TRUE(eventually(
        [&] { return ada->buddyList().buddies().contains("new" + std::to_string(lists - 1)); }, 120'000));
    std::printf("%d one-entry buddy lists with %zu windows open: %lld ms, %.0f a second\n", lists,
                windows->windows().size(), static_cast<long long>(clock.elapsed()),
                lists * 1000.0 / std::max<qint64>(1, clock.elapsed()));
    QCoreApplication::processEvents();
    for (const auto& count : work) {
        EXPECT_EQ(count->layouts(), 0);
        EXPECT_EQ(count->widgetsMade(), 0);
    }

    // A list that signs a window's buddy off: its window can't buzz them.
    auto* buzz = imWindow("pal3")->findChild<QToolButton*>(QStringLiteral("buzzButton"));
    ASSERT_TRUE(buzz->isEnabled());
    server.send("Ada", server::Buddies{.list = {Presence{.name = "pal3", .status = Status::offline}}});
    EXPECT_TRUE(eventually([&] { return !buzz->isEnabled(); }));
}

// Far more strangers than the keeping rule keeps, with no chat log to let them go to: the newest wait,
// each in the Window menu, and open with their line; the oldest are let go, and the menu counts them.
TEST_F(IMFloodTest, TheNewestStrangersOfALongFloodAreReachableAndTheRestCounted) {
    const std::size_t senders = Conversations::keptUnseen + 60;
    const auto name = [](std::size_t i) { return "Flood " + std::to_string(1000 + i); };
    for (std::size_t i = 0; i < senders; ++i) {
        server.send("Ada",
                    server::Im{.from = name(i), .text = "line of " + name(i), .id = "f" + std::to_string(i)});
    }
    const std::string last = unicode::lowercased(name(senders - 1));
    ASSERT_TRUE(eventually([&] { return !ada.linesWith(last).empty(); }));
    QCoreApplication::processEvents();
    const Conversations& talks = ada->conversations();
    EXPECT_EQ(talks.conversations().size(), Conversations::keptUnseen + Conversations::strangersWindows);
    EXPECT_EQ(talks.waiting().size(), Conversations::keptUnseen);
    EXPECT_EQ(talks.waitingDropped(), senders - Conversations::strangersWindows - Conversations::keptUnseen);

    const std::map<std::string, QAction*> listed = listedWaiting();
    EXPECT_EQ(listed.size(), talks.waiting().size());
    for (const WaitingConversation& waiting : talks.waiting().newestFirst()) {
        EXPECT_TRUE(listed.contains(waiting.key)) << waiting.key;
    }
    QAction* count = menus->action(QStringLiteral("waitingConversations"))->menu()->actions().back();
    EXPECT_EQ(count->objectName(), QStringLiteral("waitingDropped"));
    EXPECT_EQ(count->text(), QStringLiteral("and %1 more")
                                 .arg(QLocale().toString(static_cast<qulonglong>(talks.waitingDropped()))));
    EXPECT_FALSE(count->isEnabled());
    const std::string oldest = talks.waiting().newestFirst().back().key;
    const std::size_t first = senders - Conversations::keptUnseen;
    const auto pick = listed.find(oldest);
    ASSERT_NE(pick, listed.end());
    EXPECT_EQ(pick->second->text().toStdString(), name(first));
    pick->second->trigger();
    ASSERT_NE(imWindow(oldest), nullptr);
    ASSERT_EQ(imWindow(oldest)->log().model().rowCount(), 1);
    EXPECT_EQ(imWindow(oldest)->log().model().line(0).text, "line of " + name(first));
    EXPECT_FALSE(talks.waits(oldest));
}

} // namespace
} // namespace velmorin
