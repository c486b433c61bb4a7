// Every kind of message a server sends, made from the records' own field tables with every text field
// filled with one hostile value, applied to a signed-on member's session with every kind of window
// open and every sheet of their sheet tables that the session's state wants or the member can ask for:
// whatever the value, each place shows the sent text's own characters (ordinary writing of any script
// with no mark added), nothing in it hides, turns or breaks the words around it (as laid out, the app's
// words keep their order and side and each paragraph reads in its own direction), nothing takes it for
// markup or a mnemonic, and drawing every window costs little. The windows are made once and reused for
// every value; a new message kind or field, a new kind of window or a new sheet row joins the sweep by
// being in its table.
#include "app/chatlogs/chat_logs_window.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/frame/window_registry.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/tests/scene_test_support.hpp"
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/sample_state.hpp"
#include "clientkit/tests/eventually.hpp"
#include "protocol/tests/message_samples.hpp"
#include "protocol/wire/server_message.hpp"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <set>

namespace velmorin {
namespace {

// How a world is made of the value: what each message's text fields are filled with, and the order
// the message kinds come in.
struct World {
    testing::SampleMaker::TextOf text;
    enum class Order { table, reversed } order;
};

// Calls f.template operator()<Row>() for every case of the server's message set, in the table's order.
template <class F> void forEveryCase(F&& f) {
    [&]<class... Families>(CaseFamilies<Families...>*) {
        (testing::ForEachCase<Families>::run(f), ...);
    }(static_cast<ServerCases::Families*>(nullptr));
}

// Applies the sample of the case named `name`, every text field of it `text`.
void applyCase(ChatClient& client, std::string_view name, const std::string& text) {
    forEveryCase([&]<class Row>() {
        if (Row::name == name) {
            using Payload = typename Row::Type;
            client.handle(ServerMessage(std::in_place_type<Payload>,
                                        testing::SampleMaker(testing::Filling::everything, [&text](int64_t) {
                                            return text;
                                        }).template make<Payload>()));
        }
    });
}

// What a world's kinds leave for later: the kinds sent within what another kind began (an offer in a
// room, a line in a chat, an update of a challenge), each applied right after that kind, and the names
// they began, for the windows that show them.
struct SentWithin {
    std::vector<std::function<void()>> kinds;
    std::set<std::string> begun;
};

// Applies one sample of every server message kind, each text field filled as the world says, as the
// session would take it off the wire. A kind the server sends only within what another kind began
// comes right after that kind, every text of it the name the sample gives. A message that ends the
// sign-on (a refusal, an error that stops reconnecting) takes what came before it with it: the member
// is signed on again after it, as at the next sign-on, and the others come again, so that they reach a
// signed-on member's windows with its words still in the error strip.
SentWithin applyEveryKind(ChatClient& client, const World& world) {
    const testing::SampleMaker::TextOf& text = world.text;
    SentWithin within;
    std::vector<std::function<void()>> kinds;
    forEveryCase([&]<class Row>() {
        using Payload = typename Row::Type;
        const Payload sample = testing::SampleMaker(testing::Filling::everything, text).make<Payload>();
        if constexpr (!std::is_same_v<typename Row::Where, Anywhere>) {
            const std::optional<std::string> name = testing::textAt(sample, Row::Where::namedBy);
            EXPECT_TRUE(name) << Row::name << " has no text field " << Row::Where::namedBy;
            within.begun.insert(name.value_or(""));
            kinds.emplace_back([&client, sample, name = name.value_or("")] {
                applyCase(client, Row::Where::begun, name);
                client.handle(ServerMessage(sample));
            });
            within.kinds.push_back(kinds.back());
        } else {
            kinds.emplace_back([&client, sample] { client.handle(ServerMessage(sample)); });
        }
    });
    if (world.order == World::Order::reversed) {
        std::reverse(kinds.begin(), kinds.end());
    }
    std::vector<std::function<void()>> kept;
    for (const std::function<void()>& apply : kinds) {
        apply();
        if (client.state() == ChatClient::State::signedOn) {
            kept.push_back(apply);
        } else {
            SampleState::setState(client, ChatClient::State::signedOn);
        }
    }
    for (const std::function<void()>& apply : kept) {
        apply();
    }
    // The server speaks every part of the protocol the client does, whatever the welcome said, so that
    // every section and control a capability brings shows what the records brought (the buddy list's
    // group chats, their invitations among them).
    SampleState::setServerCapabilities(client, ChatClient::capabilities());
    return within;
}

// The worlds each value makes, one after the other: the value and a running number in every field, so
// that ids and names differ from field to field, in the table's order (a room closed after it was
// joined shows why); and the value alone in every field, where every name, room and chat is the one
// value, in reverse order, so that what ends a thing (a challenge withdrawn, a chat left, a member
// blocked) comes before what begins it and a challenge, a chat and a room stay to be seen.
std::vector<World> worlds(const std::string& value) {
    return {
        {[&value](int64_t counter) { return value + ' ' + std::to_string(counter); }, World::Order::table},
        {[&value](int64_t) { return value; }, World::Order::reversed}};
}

// Every sheet of the shown windows' sheet tables that the session's state wants now, or that the
// member can ask for, made as its row makes it over the window it hangs off, so that it shows what the
// records brought (a challenge behind a warning, the invites, the devices). A row wanted only after
// something the member does in a window (a report) is left to that window's tests.
std::vector<QPointer<QDialog>> showEverySheet() {
    std::vector<QPointer<QDialog>> sheets;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<QDialog*>(window) != nullptr) {
            continue;
        }
        for (SheetTable* table : window->findChildren<SheetTable*>()) {
            for (const SheetRow& row : table->rows()) {
                std::optional<std::string> identity = row.wanted();
                const bool asked = !identity;
                if (asked) {
                    table->ask(row.kind);
                    identity = row.wanted();
                }
                if (!identity) {
                    continue;
                }
                QDialog* sheet = row.make(window, *identity);
                sheet->show();
                sheets.emplace_back(sheet);
                // The table's own, come up for the asking, goes again.
                if (QDialog* own = table->sheet();
                    asked && own != nullptr && own->objectName() == sheet->objectName()) {
                    own->reject();
                }
            }
        }
    }
    return sheets;
}

// The lines of every room the session is in, as the writer logs them: its own sentences around the
// value (joins, renames, the room's name) and the members' messages holding it.
void logEveryRoom(const ChatClient& client, UserDefaults& defaults, const std::string& folder) {
    defaults.set(Transcripts::Keys::folder, folder);
    defaults.set(Transcripts::Keys::rooms, true);
    FileTranscripts logs(defaults);
    for (const auto& [key, room] : client.rooms().rooms()) {
        for (const ChatLine& line : room.log) {
            logs.record(line, Transcripts::Room{.me = "me", .room = key});
        }
    }
    logs.flush();
}

// The chat-log browser over those logs, its first conversation's latest day shown.
std::unique_ptr<ChatLogsWindow> browseLogs(const std::string& folder) {
    auto window = std::make_unique<ChatLogsWindow>([folder] { return folder; });
    window->resize(860, 560);
    window->show();
    if (!QTest::qWaitFor([&] { return !window->conversations().empty(); }, 5000)) {
        ADD_FAILURE() << "the browser lists the rooms' logs";
        return window;
    }
    auto* list = window->findChild<QTreeWidget*>("conversations");
    list->expandAll();
    for (QTreeWidgetItem* item = list->topLevelItem(0); item != nullptr; item = list->itemBelow(item)) {
        if (item->childCount() == 0) {
            list->setCurrentItem(item);
            break;
        }
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->page().state == ChatLogsRules::DayPage::State::shown; }, 5000))
        << "the browser shows a room's day";
    return window;
}

TEST(OutsideTextRecords, EveryMessageKindFilledWithHostileTextShowsItAsItCameInEveryWindow) {
    testing::SceneWindows scenes;
    ChatClient& client = scenes.sessions[SampleSession::demo];
    WindowRegistry windows(client, *scenes.defaults);
    for (const WindowKind& kind : WindowKind::all()) {
        if (kind.shape != WindowKind::Shape::group) {
            ASSERT_NE(windows.open(kind.id), nullptr) << kind.id;
        }
    }
    for (const testing::HostileValue& value : testing::hostileValues()) {
        SCOPED_TRACE(value.name);
        std::vector<SentWithin> within;
        for (const World& world : worlds(value.text)) {
            within.push_back(applyEveryKind(client, world));
        }
        std::set<std::string> begun;
        for (SentWithin& world : within) {
            begun.merge(world.begun);
        }
        QTemporaryDir logFolder;
        logEveryRoom(client, *scenes.defaults, logFolder.path().toStdString());
        const std::unique_ptr<ChatLogsWindow> logs = browseLogs(logFolder.path().toStdString());
        // One window of each kind named by the value in each world, and by each room, chat and
        // challenge the kinds sent within them began, as a member opens them from what they show.
        begun.insert({value.text + " 1", value.text});
        std::vector<QPointer<QWidget>> named;
        for (const WindowKind& kind : WindowKind::all()) {
            if (kind.shape == WindowKind::Shape::group) {
                for (const std::string& name : begun) {
                    named.emplace_back(windows.open(kind.id, name));
                }
            }
        }
        // What a later world ends (a room closed, its sender blocked, the sign-on ended), the kinds sent
        // within another give again once their windows are open, in the first world, where names differ
        // from field to field, so that each reaches the place that shows it: the offer in its room's
        // window, the line in its room and in its chat's window, the update in its challenger's.
        for (const std::function<void()>& apply : within.front().kinds) {
            apply();
        }
        QTest::qWait(20);
        const std::vector<QPointer<QDialog>> sheets = showEverySheet();
        QTest::qWait(20);
        // Drawn once more, each window timed.
        qint64 slowest = 0;
        std::string slowestWindow;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) {
                continue;
            }
            QElapsedTimer timer;
            timer.start();
            window->repaint();
            if (timer.elapsed() > slowest) {
                slowest = timer.elapsed();
                slowestWindow = window->windowTitle().left(40).toStdString();
            }
        }
        // The debug build with its sanitizers runs many times slower than the program; a frame there.
        EXPECT_LT(slowest, 250) << slowestWindow;
        // A 10,000-character name or message is laid out only as far as it can be seen: no window
        // grows past a screen for it.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_TRUE(!window->isVisible() || (window->width() <= 2000 && window->height() <= 2000))
                << window->metaObject()->className() << ' ' << window->width() << "×" << window->height();
        }
        const std::string marker = testing::markerOf(value.text);
        EXPECT_TRUE(testing::onScreen(marker)) << "the windows show the value";
        // The sweep reaches what is sent only within something else: an offer waits in its room's window.
        // Under load it comes up a few turns of the event loop later.
        EXPECT_TRUE(testing::eventually(
            [] {
                const QWidgetList shown = QApplication::allWidgets();
                return std::any_of(shown.begin(), shown.end(), [](const QWidget* widget) {
                    return widget->isVisible() && widget->objectName() == QStringLiteral("propOfferAlert");
                });
            },
            5'000))
            << "the prop offer is shown";
        std::vector<std::string> faults = testing::faultsOnScreen(testing::Hovers::none);
        const std::vector<std::string> oversized = testing::oversizedOnScreen(QString::fromStdString(marker));
        faults.insert(faults.end(), oversized.begin(), oversized.end());
        const std::vector<std::string> unshown = testing::unshownOnScreen();
        faults.insert(faults.end(), unshown.begin(), unshown.end());
        const std::vector<std::string> split = testing::splitSentences(value.text);
        faults.insert(faults.end(), split.begin(), split.end());
        const std::vector<std::string> broken = testing::brokenParagraphs();
        faults.insert(faults.end(), broken.begin(), broken.end());
        const std::vector<std::string> lost = testing::lostWords(value.text);
        faults.insert(faults.end(), lost.begin(), lost.end());
        const std::vector<std::string> cut = testing::cutItemsOnScreen(value.text);
        faults.insert(faults.end(), cut.begin(), cut.end());
        const std::vector<std::string> numbers = testing::numbersPassingForOwn(value.text);
        faults.insert(faults.end(), numbers.begin(), numbers.end());
        const std::vector<std::string> copied = testing::copiedAsShown(value.text);
        faults.insert(faults.end(), copied.begin(), copied.end());
        const std::vector<std::string> turned = testing::turnedOnScreen(value.text);
        faults.insert(faults.end(), turned.begin(), turned.end());
        if (value.writing) {
            const std::vector<std::string> marked =
                testing::marksAddedOnScreen(QString::fromStdString(marker));
            faults.insert(faults.end(), marked.begin(), marked.end());
        }
        // Each kind of fault once, so that none is lost past the printer's limit.
        const std::set<std::string> kinds(faults.begin(), faults.end());
        EXPECT_TRUE(kinds.empty()) << ::testing::PrintToString(
            std::vector<std::string>(kinds.begin(), kinds.end()));
        // Taken down without an answer, as the tables take down a sheet no longer wanted.
        for (const QPointer<QDialog>& sheet : sheets) {
            if (sheet) {
                sheet->hide();
                sheet->deleteLater();
            }
        }
        for (const QPointer<QWidget>& window : named) {
            if (window) {
                window->close();
            }
        }
    }
}

} // namespace
} // namespace velmorin
