// The buddy list window against a real session on the loopback server: its sections follow the
// session without resets, and its menus, sheets and prompts send what the member chose.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/look.hpp"
#include "app/buddylist/add_buddy_sheet.hpp"
#include "app/buddylist/avatar_picker.hpp"
#include "app/buddylist/badged_tool_button.hpp"
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_toolbar.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/buddylist/buddy_sections.hpp"
#include "app/buddylist/custom_status_sheet.hpp"
#include "app/buddylist/my_header.hpp"
#include "app/frame/window_registry.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/light_and_dark.hpp"
#include "app/tests/widget_work_count.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "clientkit/buddylist/buddy_name_rule.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/pictures/picture_encoding.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_controls.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "testing/server/loopback_server.hpp"

#include "protocol/wire/messages/server/operators.hpp"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <array>
#include <random>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;
using testing::LoopbackServer;

class BuddyListWindowTest : public testing::SessionFixture {
protected:
    static constexpr const char* member = "Ada";

    explicit BuddyListWindowTest(std::vector<std::string> capabilities = {"groups", "invisible", "icons"})
        : server(LoopbackServer::Options::withCapabilities(capabilities)) {}

    void SetUp() override {
        SessionFixture::SetUp();
        server.addAccount(member, "lovelace");
        client = std::make_unique<ChatClient>(ChatClient::Environment{
            .defaults = defaults.get(), .timers = timers, .random = [] { return 0.5; }});
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = member, .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        server.send(member, server::BuddyGroups{.list = {{"Friends", {"Ann", "Bo"}}, {"Work", {"Cy"}}}});
        server.send(member,
                    server::Buddies{.list = {{.name = "Ann", .status = Status::online, .avatar = "🦊"},
                                             {.name = "Bo", .status = Status::offline, .avatar = "🐸"},
                                             {.name = "Cy", .status = Status::away, .awayMessage = "Lunch"},
                                             {.name = "Dee", .status = Status::online, .avatar = "🤖"}}});
        ASSERT_TRUE(eventually([&] {
            return client->buddyList().buddies().size() == 4 && client->buddyList().groups().size() == 2;
        }));
        // Everything the sign-on brought is handled before the window is made and measured.
        testing::settle(*client, server);
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
        list = std::make_unique<BuddyListWindow>(SessionModels::buddyListWindow(*client), networks, *defaults,
                                                 *windows);
        list->resize(300, 560);
        list->show();
    }

    void TearDown() override {
        list.reset();
        windows.reset();
        client.reset();
    }

    // "Friends (2/3): Ann Dee" per section.
    std::vector<std::string> sections() const { return sectionsOf(*list); }
    static std::vector<std::string> sectionsOf(const BuddyListWindow& window) {
        std::vector<std::string> lines;
        BuddyListModel& model = window.model();
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex section = model.index(i, 0);
            std::string line = section.data().toString().toStdString() + ":";
            for (int j = 0; j < model.rowCount(section); ++j) {
                line += " " + model.index(j, 0, section).data().toString().toStdString();
            }
            lines.push_back(line);
        }
        return lines;
    }

    // The n-th message of case T the client sent, with its tag.
    template <class T> std::optional<std::pair<T, std::optional<int64_t>>> sent(std::size_t n = 1) {
        std::optional<std::pair<T, std::optional<int64_t>>> found;
        eventually([&] {
            std::size_t seen = 0;
            for (const auto& entry : server.received()) {
                if (const T* message = std::get_if<T>(&entry.message); message != nullptr && ++seen == n) {
                    found.emplace(*message, entry.tag);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    void roundTrip() { testing::settle(*client, server); }

    template <class T> QWidget* sheetOf() {
        eventually([&] { return qobject_cast<T*>(list->sheet()) != nullptr; }, 5000);
        return qobject_cast<T*>(list->sheet());
    }

    // Chooses the entry as the member would, from the menu the window would pop up.
    void run(const std::vector<MenuItem>& items, std::string_view title) {
        QMenu menu;
        fill(menu, items, [this](const BuddyListCommand& command) { list->perform(command); });
        for (QAction* action : menu.actions()) {
            if (action->text().toStdString() == title) {
                ASSERT_TRUE(action->isEnabled()) << title;
                action->trigger();
                return;
            }
        }
        FAIL() << title;
    }

    // The session's timers; the system's unless a test holds its own.
    Timers* timers = nullptr;
    LoopbackServer server;
    std::unique_ptr<ChatClient> client;
    Networks networks;
    std::unique_ptr<WindowRegistry> windows;
    std::unique_ptr<BuddyListWindow> list;
};

TEST_F(BuddyListWindowTest, SectionsFollowPresenceWithoutResetAndKeepCollapsedSections) {
    EXPECT_EQ(sections(),
              (std::vector<std::string>{"Friends (2/3): Ann Dee", "Work (1/1): Cy", "Offline (1): Bo"}));
    int resets = 0;
    QObject::connect(&list->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Collapsing Work is kept in the settings and survives the changes below.
    list->tree().clicked(list->model().sectionIndex("Work"));
    EXPECT_EQ(defaults->string("collapsedGroups"), "[\"Work\"]");
    const QModelIndex annBefore = list->model().rowIndex("ann");
    const QPersistentModelIndex ann(annBefore);

    server.send(member,
                server::PresenceMessage{.buddy = {.name = "Bo", .status = Status::online, .avatar = "🐸"}});
    ASSERT_TRUE(eventually([&] { return sections().size() == 2; }));
    EXPECT_EQ(sections(), (std::vector<std::string>{"Friends (3/3): Ann Bo Dee", "Work (1/1): Cy"}));
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(ann.isValid());
    EXPECT_EQ(ann.data().toString(), "Ann");
    EXPECT_FALSE(list->tree().isExpanded(list->model().sectionIndex("Work")));
    EXPECT_TRUE(list->tree().isExpanded(list->model().sectionIndex("Friends")));
}

// A message left waiting marks its buddy's row, and only that row is drawn again: counted by the rows
// the model announces changed, whatever else the list shows.
TEST_F(BuddyListWindowTest, AWaitingMessageRedrawsOnlyItsBuddysRow) {
    // Every place for a window the session opens is taken, so the next IM waits.
    client->controls().setWindowOpeners({.im = [](const std::string&, WindowOpening) {}});
    for (std::size_t n = 0; n < Conversations::unaskedWindows; ++n) {
        client->conversations().imWindowOpened("open " + std::to_string(n));
    }
    std::vector<std::string> redrawn;
    QObject::connect(&list->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& top, const QModelIndex& bottom) {
                         for (int row = top.row(); row <= bottom.row(); ++row) {
                             redrawn.push_back(top.siblingAtRow(row).data().toString().toStdString());
                         }
                     });
    server.send(member, server::Im{.from = "Ann", .text = "hello", .id = "im-1", .at = 1'700'000'000'000});
    ASSERT_TRUE(eventually([&] { return client->conversations().waits("ann"); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(redrawn, (std::vector<std::string>{"Ann"}));

    redrawn.clear();
    client->conversations().stopWaiting({.kind = WaitingConversation::Kind::im, .key = "ann"});
    EXPECT_EQ(redrawn, (std::vector<std::string>{"Ann"}));
}

TEST_F(BuddyListWindowTest, AFloodOfPresencesKeepsTheLoopTurningAndEndsAsAFreshList) {
    // 1,000 buddies in 20 groups, every third one offline.
    std::vector<BuddyGroup> groups;
    std::vector<Presence> people;
    for (int g = 0; g < 20; ++g) {
        groups.push_back({"Group " + std::to_string(g), {}});
    }
    const auto name = [](int i) { return "Buddy " + std::to_string(i); };
    for (int i = 0; i < 1000; ++i) {
        groups[static_cast<std::size_t>(i % 20)].members.push_back(name(i));
        people.push_back({.name = name(i), .status = i % 3 == 0 ? Status::offline : Status::online});
    }
    server.send(member, server::BuddyGroups{.list = groups});
    server.send(member, server::Buddies{.list = people});
    ASSERT_TRUE(eventually([&] { return client->buddyList().buddies().size() == 1000; }));
    roundTrip();

    // The longest wait between two turns of the event loop while the flood is applied.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    // Two presences to each buddy: going away or off line, then back on; some move, most stay put.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 1000; ++i) {
            const Status status = round == 1 ? Status::online : (i % 7 == 0 ? Status::offline : Status::away);
            server.send(member, server::PresenceMessage{
                                    .buddy = {.name = name(i), .status = status, .awayMessage = "brb"}});
        }
    }
    clock.start();
    turns.start();
    ASSERT_TRUE(eventually(
        [&] { return client->buddyList().buddies().at("buddy 999").status == Status::online; }, 60'000));
    roundTrip();
    QTest::qWait(20);
    turns.stop();
    EXPECT_LT(longest, 1'000) << "the loop stood still for " << longest << " ms";

    // What the window shows after the flood is what a window made now shows.
    BuddyListWindow fresh(SessionModels::buddyListWindow(*client), networks, *defaults, *windows);
    EXPECT_EQ(sections(), sectionsOf(fresh));
    EXPECT_EQ(sections().size(), 20U);
}

// What the list model announced, each as "kind parent-section" ("top" for the sections themselves).
struct ModelLog {
    explicit ModelLog(const BuddyListModel& model) {
        const auto where = [&model](const QModelIndex& parent) {
            return parent.isValid() ? parent.data(BuddyListModel::keyRole).toString().toStdString()
                                    : std::string("top");
        };
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted, &model,
            [this, where](const QModelIndex& parent) { seen.push_back("insert " + where(parent)); });
        QObject::connect(
            &model, &QAbstractItemModel::rowsRemoved, &model,
            [this, where](const QModelIndex& parent) { seen.push_back("remove " + where(parent)); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model, [this] { seen.push_back("move"); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                         [this] { seen.push_back("reset"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model,
                         [this] { seen.push_back("layout"); });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged, &model, [this, where](const QModelIndex& index) {
                seen.push_back(index.parent().isValid()
                                   ? "row " + where(index.parent())
                                   : "header " +
                                         index.data(BuddyListModel::keyRole).toString().toStdString());
            });
    }
    std::vector<std::string> take() { return std::exchange(seen, {}); }
    std::vector<std::string> seen;
};

TEST_F(BuddyListWindowTest, GoingOnOrOffLineTouchesOnlyTheTwoSectionsAndEndsAsAFreshList) {
    ModelLog log(list->model());
    const std::string offline = BuddySections::offlineKey;
    const auto presence = [&](const std::string& name, Status status) {
        server.send(member, server::PresenceMessage{.buddy = {.name = name, .status = status}});
        roundTrip();
        BuddyListWindow fresh(SessionModels::buddyListWindow(*client), networks, *defaults, *windows);
        EXPECT_TRUE(eventually([&] { return sections() == sectionsOf(fresh); }, 2000)) << name;
    };
    struct Case {
        std::string name;
        Status status;
        std::vector<std::string> sections;
        std::vector<std::string> announced;
    };
    const std::vector<Case> cases{
        // Work is never touched while Friends and the offline section trade Ann.
        {"Ann",
         Status::offline,
         {"Friends (1/3): Dee", "Work (1/1): Cy", "Offline (2): Ann Bo"},
         {"remove Friends", "header Friends", "insert " + offline, "header " + offline}},
        {"Ann",
         Status::online,
         {"Friends (2/3): Ann Dee", "Work (1/1): Cy", "Offline (1): Bo"},
         {"remove " + offline, "header " + offline, "insert Friends", "header Friends"}},
        // The last one on line leaves the offline section, which goes, and the first one off makes it anew.
        {"Bo",
         Status::away,
         {"Friends (3/3): Ann Bo Dee", "Work (1/1): Cy"},
         {"remove " + offline, "remove top", "insert Friends", "header Friends"}},
        {"Cy",
         Status::offline,
         {"Friends (3/3): Ann Bo Dee", "Work (0/1):", "Offline (1): Cy"},
         {"remove Work", "header Work", "insert top"}},
        // Dee is in no group: the first group shows it.
        {"Dee",
         Status::offline,
         {"Friends (2/2): Ann Bo", "Work (0/1):", "Offline (2): Cy Dee"},
         {"remove Friends", "header Friends", "insert " + offline, "header " + offline}},
    };
    for (const Case& c : cases) {
        presence(c.name, c.status);
        EXPECT_EQ(sections(), c.sections) << c.name;
        EXPECT_EQ(log.take(), c.announced) << c.name;
    }
}

TEST_F(BuddyListWindowTest, AnyRunOfSinglePresencesEndsAsAFreshList) {
    // 40 buddies in three groups, a few in two groups, a few in none, and names that sort alike apart
    // from letter case and spaces.
    std::vector<BuddyGroup> groups{{"Red", {}}, {"green", {}}, {"Blue", {}}};
    std::vector<Presence> people;
    const auto name = [](int i) {
        return (i % 2 == 0 ? "pal " : "Pal") + std::to_string(i % 13) + "-" + std::to_string(i);
    };
    for (int i = 0; i < 40; ++i) {
        if (i % 10 != 9) {
            groups[static_cast<std::size_t>(i % 3)].members.push_back(name(i));
        }
        if (i % 8 == 0) {
            groups[static_cast<std::size_t>((i + 1) % 3)].members.push_back(name(i));
        }
        people.push_back({.name = name(i), .status = i % 4 == 0 ? Status::offline : Status::online});
    }
    server.send(member, server::BuddyGroups{.list = groups});
    server.send(member, server::Buddies{.list = people});
    ASSERT_TRUE(eventually([&] { return client->buddyList().buddies().size() == 40; }));
    roundTrip();
    ModelLog log(list->model());
    std::mt19937 random(37);
    for (int step = 0; step < 60; ++step) {
        const int i = static_cast<int>(random() % 40);
        const Status status = std::array{Status::online, Status::away, Status::offline}[random() % 3];
        server.send(member, server::PresenceMessage{.buddy = {.name = name(i), .status = status}});
        roundTrip();
        BuddyListWindow fresh(SessionModels::buddyListWindow(*client), networks, *defaults, *windows);
        ASSERT_TRUE(eventually([&] { return sections() == sectionsOf(fresh); }, 2000))
            << "step " << step << ": " << name(i) << "\n"
            << ::testing::PrintToString(sections()) << "\n"
            << ::testing::PrintToString(sectionsOf(fresh));
    }
    const auto seen = log.take();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "reset"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "layout"), 0);
}

TEST_F(BuddyListWindowTest, AddBuddySendsTheTrimmedNameWithItsGroup) {
    child<QToolButton>(*list->toolbar().current(), "addBuddy")->click();
    QWidget* sheet = sheetOf<AddBuddySheet>();
    ASSERT_NE(sheet, nullptr);
    auto* add = child<QPushButton>(*sheet, "add");
    EXPECT_FALSE(add->isEnabled());
    // Names of every script, not past the longest.
    auto* field = child<QLineEdit>(*sheet, "buddyName");
    // Letters no key of the test's keyboard names, typed as a keyboard of their own sends them.
    for (const QChar letter : QString::fromUtf8("\u05E9\u05E8\u05D4")) {
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
    EXPECT_TRUE(add->isEnabled());
    field->selectAll();
    QTest::keyClicks(field, QString(static_cast<qsizetype>(BuddyNameRule::longest) + 1, u'z'));
    EXPECT_FALSE(add->isEnabled());
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, "  Zed \t");
    child<QComboBox>(*sheet, "buddyGroup")->setCurrentIndex(1);
    testing::saveScreenshots(*sheet, "add-buddy-sheet");
    add->click();
    const auto added = sent<client::AddBuddy>();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->first.name, "Zed");
    EXPECT_EQ(added->first.group, "Work");
    // Nobody is called Zed: the server's refusal comes back untagged, and the list says it.
    ASSERT_TRUE(eventually([&] { return child<QWidget>(*list, "errorStrip")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(*list, "errorText")->text(), "There's no member called Zed.");
    EXPECT_EQ(client->buddyList().buddies().size(), 4U);
}

// A grey "Add" says why beside the name, for an empty field, a name pasted with a character no name
// holds or one too long; the words go once the name can be added.
TEST_F(BuddyListWindowTest, AGreyAddSaysWhyBesideTheName) {
    child<QToolButton>(*list->toolbar().current(), "addBuddy")->click();
    QWidget* sheet = sheetOf<AddBuddySheet>();
    ASSERT_NE(sheet, nullptr);
    auto* add = child<QPushButton>(*sheet, "add");
    auto* field = child<QLineEdit>(*sheet, "buddyName");
    auto* refusal = child<QLabel>(*sheet, "nameRefusal");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(refusal->isVisibleTo(sheet));
    EXPECT_EQ(PlainByDefault::sentText(*refusal).text, "Type a screen name or number to add.");
    struct Pasted {
        const char* what;
        QString name;
        bool why;
    };
    const std::vector<Pasted> cases{
        {"an override", QString::fromUtf8("Ev\u202Eil"), true},
        {"a bell", QStringLiteral("Ding\aDong"), true},
        {"one too many", QString(static_cast<qsizetype>(BuddyNameRule::longest) + 1, u'z'), true},
        {"a name", QStringLiteral("Moss"), false},
    };
    for (const Pasted& pasted : cases) {
        SCOPED_TRACE(pasted.what);
        QApplication::clipboard()->setText(pasted.name);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(field->text(), pasted.name);
        EXPECT_EQ(add->isEnabled(), !pasted.why);
        EXPECT_EQ(refusal->isVisibleTo(sheet), pasted.why);
        EXPECT_EQ(refusal->text().isEmpty(), !pasted.why) << refusal->text().toStdString();
        if (&pasted == &cases.front()) {
            testing::saveScreenshots(*sheet, "add-buddy-sheet-refused");
        }
    }
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(refusal->isVisibleTo(sheet)) << "emptied again, the field says why once more";
}

// What the server said in error wraps inside a 100,000-character word and ends in an ellipsis after a
// few lines, rather than being clipped mid-letter or growing the list: cut before it is laid out, so
// that it costs a few lines, with the whole of it in the tooltip (itself a tooltip's few lines) and in
// a copy. Controls in it show as marks that hide nothing after them.
TEST_F(BuddyListWindowTest, AnErrorOfOneHugeWordTakesAFewLinesOfTheStripAndItsTooltip) {
    const std::string word = "E\u009C\u202E" + std::string(100'000, 'E');
    server.send(member, server::Error{.message = word});
    ASSERT_TRUE(eventually([&] { return child<QWidget>(*list, "errorStrip")->isVisible(); }));
    auto* text = child<QLabel>(*list, "errorText");
    EXPECT_TRUE(text->text().endsWith(QChar(0x2026)));
    EXPECT_LT(text->text().size(), 1'000);
    EXPECT_FALSE(text->text().contains(QChar(0x009C)));
    EXPECT_EQ(PlainByDefault::sentText(*text).text, QString::fromStdString(word));
    EXPECT_GT(text->heightForWidth(200), 2 * text->fontMetrics().height());
    EXPECT_LT(text->heightForWidth(200), 5 * text->fontMetrics().height());
    EXPECT_LT(child<QWidget>(*list, "errorStrip")->sizeHint().height(), 200);
    EXPECT_EQ(text->toolTip(), QString::fromStdString(word));
    QHelpEvent help(QEvent::ToolTip, text->rect().center(), text->mapToGlobal(text->rect().center()));
    QApplication::sendEvent(text, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_LE(QToolTip::text().size(), OutsideText::tipBounds.characters + OutsideText::tipBounds.lines);
    QToolTip::hideText();
}

// A notice the session wrote around a hostile name keeps its words whole and in order, on the strip at
// any width it is given and in its tooltip: the name is cut alone, once, and what a copy gives is what
// was sent.
TEST_F(BuddyListWindowTest, ADeclinedRequestKeepsItsWordsOnTheStripAndInItsTooltip) {
    const QString words = QStringLiteral(" didn't accept your buddy request.");
    // Many words wrap into lines shorter than a tooltip's widest, which fill its lines before its
    // characters: short ones, and ones of a little over half a line that leave each line half empty.
    std::string shortWords;
    std::string halfLineWords;
    for (int piece = 0; piece < 200; ++piece) {
        shortWords += (piece == 0 ? "line" : " line") + std::to_string(piece) + " x";
    }
    for (int piece = 0; piece < 60; ++piece) {
        halfLineWords += std::string(44, static_cast<char>('a' + piece % 26)) + ' ';
    }
    // Each name, and whether the tooltip must cut it to keep the words.
    const std::pair<std::string, bool> cases[] = {
        {"Ev\u202Eil&<b>b</b>\u009C" + std::string(10'000, 'Q') + "QEND", true},
        {std::string(330, 'w'), false},
        {"\u05D0\u05D1\u2067" + std::string(3'000, 'x') + " \u2028" + std::string(5'000, 'y'), true},
        {shortWords, false},
        {halfLineWords, true},
    };
    for (const auto& [name, tipCut] : cases) {
        SCOPED_TRACE(name.substr(0, 12));
        server.send(member, server::BuddyRequestAnswered{.name = name, .number = 1099, .accepted = false});
        ASSERT_TRUE(eventually([&] { return client->lastError() == name + words.toStdString(); }));
        auto* text = child<SentenceLabel>(*list, "errorText");
        for (const int width : {200, 320, 600}) {
            text->resize(width, text->heightForWidth(width));
            const QString drawn = text->drawnText();
            EXPECT_TRUE(drawn.endsWith(words)) << drawn.right(60).toStdString();
            EXPECT_EQ(drawn.count(QChar(0x2026)), 1);
            // As drawn: within the strip's few lines, none of them cut.
            QTextLayout layout(drawn, text->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            TextLines::layOut(layout, width, FailureLine::bounds.lines);
            EXPECT_FALSE(TextLines::cut(layout));
        }
        EXPECT_EQ(PlainByDefault::sentText(*text).text, QString::fromStdString(name) + words);
        const QString tip = text->toolTip();
        EXPECT_TRUE(tip.endsWith(words));
        EXPECT_EQ(tip.count(QChar(0x2026)), tipCut ? 1 : 0);
        QHelpEvent help(QEvent::ToolTip, text->rect().center(), text->mapToGlobal(text->rect().center()));
        QApplication::sendEvent(text, &help);
        ASSERT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text().remove(u'\n').toStdString(), tip.toStdString());
        QToolTip::hideText();
    }
}

TEST_F(BuddyListWindowTest, PendingAddOpensTheSheetOnlyForSomebodyNew) {
    client->offerPendingLink(PendingLink::add("ANN"));
    client->offerPendingLink(PendingLink::add("ada"));
    EXPECT_TRUE(client->pendingLinks().empty());
    QTest::qWait(50);
    EXPECT_EQ(list->sheet(), nullptr);
    client->offerPendingLink(PendingLink::add("Zed"));
    QWidget* sheet = sheetOf<AddBuddySheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(child<QLineEdit>(*sheet, "buddyName")->text(), "Zed");
    EXPECT_TRUE(child<QPushButton>(*sheet, "add")->isEnabled());

    // Add links that come while the sheet is up wait for it, and come up once it closes, one after
    // another in the order handed; one for a buddy already listed is said and passed over.
    for (const char* name : {"Moe", "ada", "Kit"}) {
        client->offerPendingLink(PendingLink::add(name));
    }
    EXPECT_EQ(child<QLineEdit>(*sheet, "buddyName")->text(), "Zed");
    for (const char* next : {"Moe", "Kit"}) {
        SCOPED_TRACE(next);
        static_cast<QDialog*>(sheet)->reject();
        ASSERT_TRUE(eventually([&] {
            auto* shown = qobject_cast<AddBuddySheet*>(list->sheet());
            sheet = shown;
            return shown != nullptr && child<QLineEdit>(*shown, "buddyName")->text() == next;
        }));
    }
    EXPECT_TRUE(client->pendingLinks().empty());
    static_cast<QDialog*>(sheet)->reject();
    ASSERT_TRUE(eventually([&] { return list->sheet() == nullptr; }));

    // Handed over by another program, it waits quietly behind a sheet the session put up, and the links
    // after it wait for it in turn.
    server.send(member, server::Warned{.by = "Linus", .level = 10});
    ASSERT_TRUE(eventually([&] { return list->sheet() != nullptr; }));
    for (const char* name : {"Pam", "Quin"}) {
        client->offerPendingLink(PendingLink::add(name, WindowOpening::bySession));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(qobject_cast<AddBuddySheet*>(list->sheet()), nullptr);
    client->account().setWarningNotice(std::nullopt);
    for (const char* next : {"Pam", "Quin"}) {
        SCOPED_TRACE(next);
        ASSERT_TRUE(eventually([&] {
            auto* shown = qobject_cast<AddBuddySheet*>(list->sheet());
            sheet = shown;
            return shown != nullptr && child<QLineEdit>(*shown, "buddyName")->text() == next;
        }));
        static_cast<QDialog*>(sheet)->reject();
    }
}

TEST_F(BuddyListWindowTest, GroupAndBuddyMenusSendTheirRequests) {
    run(list->menuAt(list->model().sectionIndex("Work")), "Move Up");
    const auto reordered = sent<client::ReorderGroups>();
    ASSERT_TRUE(reordered);
    EXPECT_EQ(reordered->first.names, (std::vector<std::string>{"Work", "Friends"}));

    client->buddyList().setBlocked({BlockedMember{.name = "dee"}});
    run(list->menuAt(list->model().rowIndex("dee")), "Unblock");
    const auto unblocked = sent<client::Unblock>();
    ASSERT_TRUE(unblocked);
    EXPECT_EQ(unblocked->first.name, "Dee");
    EXPECT_FALSE(unblocked->second) << "unblock goes without a tag";

    run(list->menuAt(list->model().rowIndex("cy")), "Report\u2026");
    ASSERT_TRUE(list->reporting());
    EXPECT_EQ(list->reporting()->source, "your conversation");
    EXPECT_EQ(list->reporting()->name, "Cy");
}

// A group named with an unterminated override opens its rename prompt with the override as a visible
// mark, so that the field reads as it is typed; what the member leaves of the name is sent as it came,
// and what they type after it as typed.
TEST_F(BuddyListWindowTest, RenamePromptShowsAnOverrideAsAMarkAndSendsTheNameAsItCame) {
    const std::string turned = "HX\u202Eolleh";
    server.send(member,
                server::BuddyGroups{.list = {{"Friends", {"Ann", "Bo"}}, {"Work", {"Cy"}}, {turned, {}}}});
    ASSERT_TRUE(eventually([&] { return client->buddyList().groups().size() == 3; }));
    list->perform(Command::RenameGroup{turned});
    auto* prompt = qobject_cast<QInputDialog*>(sheetOf<QInputDialog>());
    ASSERT_NE(prompt, nullptr);
    auto* field = prompt->findChild<QLineEdit*>();
    EXPECT_EQ(field->text(), QStringLiteral("HX\u21C4olleh"));
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral(" 2"));
    prompt->accept();
    const auto renamed = sent<client::RenameGroup>();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->first.name, turned);
    EXPECT_EQ(renamed->first.to, turned + " 2");
}

TEST_F(BuddyListWindowTest, RenamePromptRenamesOnlyAnExactServiceGroup) {
    run(list->menuAt(list->model().sectionIndex("Work")), "Rename Group\u2026");
    auto* prompt = qobject_cast<QInputDialog*>(sheetOf<QInputDialog>());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->textValue(), "Work");
    prompt->setTextValue("Jobs");
    prompt->accept();
    const auto renamed = sent<client::RenameGroup>();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->first.name, "Work");
    EXPECT_EQ(renamed->first.to, "Jobs");
    ASSERT_TRUE(eventually([&] { return list->sheet() == nullptr; }));
    list->perform(Command::RenameGroup{"work"});
    prompt = qobject_cast<QInputDialog*>(sheetOf<QInputDialog>());
    ASSERT_NE(prompt, nullptr);
    prompt->accept();
    roundTrip();
    std::size_t renames = 0;
    for (const auto& entry : server.received()) {
        renames += std::holds_alternative<client::RenameGroup>(entry.message) ? 1 : 0;
    }
    EXPECT_EQ(renames, 1U);
}

TEST_F(BuddyListWindowTest, StatusMenuSetsAPresetAndAppearOfflineWhereOffered) {
    auto* header = list->findChild<MyHeader*>();
    ASSERT_NE(header, nullptr);
    auto* status = child<QToolButton>(*header, "statusMenu");
    EXPECT_EQ(status->text(), "Available");
    status->click();
    auto* menu = list->findChild<QMenu*>("statusMenuItems");
    ASSERT_NE(menu, nullptr);
    QAction* preset = nullptr;
    QAction* appearOffline = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == "\u23F3 Be right back") {
            preset = action;
        }
        if (action->text() == "Appear Offline") {
            appearOffline = action;
        }
    }
    ASSERT_NE(preset, nullptr);
    ASSERT_NE(appearOffline, nullptr);
    preset->trigger();
    const auto custom = sent<client::SetCustomStatus>();
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->first.status, (CustomStatus{.text = "Be right back", .emoji = "\u23F3"}));
    appearOffline->trigger();
    const auto invisible = sent<client::SetInvisible>();
    ASSERT_TRUE(invisible);
    EXPECT_TRUE(invisible->first.invisible);
    EXPECT_EQ(status->text(), "\U0001F47B Invisible \u00B7 \u23F3 Be right back");
    menu->close();
}

class WithoutInvisibleTest : public BuddyListWindowTest {
protected:
    WithoutInvisibleTest() : BuddyListWindowTest({"groups"}) {}
};

TEST_F(WithoutInvisibleTest, AvailableSendsNoInvisibilityToAServerWithoutIt) {
    // The server reported invisibility, but does not take the member's choice of it.
    client->account().setInvisible(true);
    auto* status = child<QToolButton>(*list->findChild<MyHeader*>(), "statusMenu");
    status->click();
    auto* menu = list->findChild<QMenu*>("statusMenuItems");
    ASSERT_NE(menu, nullptr);
    QAction* available = nullptr;
    for (QAction* action : menu->actions()) {
        EXPECT_NE(action->text(), "Appear Offline");
        EXPECT_NE(action->text(), "Visible To\u2026");
        if (action->text() == "Available") {
            available = action;
        }
    }
    ASSERT_NE(available, nullptr);
    available->trigger();
    menu->close();
    roundTrip();
    EXPECT_TRUE(server.receivedOf<client::SetInvisible>().empty());
}

TEST_F(BuddyListWindowTest, CustomStatusSheetSetsTheTrimmedText) {
    list->perform(Command::ShowSheet{Command::Sheet::customStatus});
    QWidget* sheet = sheetOf<CustomStatusSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QPushButton*>("clearStatus"), nullptr);
    child<QPushButton>(*sheet, "preset:Busy")->click();
    child<QLineEdit>(*sheet, "statusText")->setText("  Working late  ");
    testing::saveScreenshots(*sheet, "custom-status-sheet");
    child<QPushButton>(*sheet, "set")->click();
    const auto custom = sent<client::SetCustomStatus>();
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->first.status,
              (CustomStatus{.text = "Working late", .emoji = "\u26D4\uFE0F", .busy = true}));
    EXPECT_EQ(client->account().myCustomStatus(), custom->first.status);
}

// An emoji sent with a control before it opens as a mark and the emoji, and Set gives back exactly
// what came unless the member changed it; the field's one-emoji limit counts what the member reads.
TEST_F(BuddyListWindowTest, CustomStatusSheetGivesBackThePrefilledEmojiAsItCame) {
    const std::string came = "\u202E\U0001F600";
    const struct {
        const char* what;
        std::function<void(QLineEdit&)> edit;
        std::optional<std::string> expected;
    } cases[] = {
        {"left as it was", [](QLineEdit&) {}, came},
        {"a second character typed after it",
         [](QLineEdit& field) {
             QTest::keyClick(&field, Qt::Key_End);
             QTest::keyClicks(&field, QStringLiteral("x"));
         },
         came},
        {"replaced",
         [](QLineEdit& field) {
             field.selectAll();
             QTest::keyClicks(&field, QStringLiteral("A"));
         },
         "A"},
        {"the emoji deleted",
         [](QLineEdit& field) {
             QTest::keyClick(&field, Qt::Key_End);
             QTest::keyClick(&field, Qt::Key_Backspace);
         },
         "\u202E"},
        {"emptied",
         [](QLineEdit& field) {
             field.selectAll();
             QTest::keyClick(&field, Qt::Key_Delete);
         },
         std::nullopt},
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        client->account().setCustomStatus(CustomStatus{.text = "Out", .emoji = came});
        ASSERT_TRUE(sent<client::SetCustomStatus>(++n));
        list->perform(Command::ShowSheet{Command::Sheet::customStatus});
        QWidget* sheet = sheetOf<CustomStatusSheet>();
        ASSERT_NE(sheet, nullptr);
        auto* emoji = child<QLineEdit>(*sheet, "statusEmoji");
        EXPECT_EQ(emoji->text(), QStringLiteral("\u21C4\U0001F600"));
        emoji->setFocus();
        c.edit(*emoji);
        child<QPushButton>(*sheet, "set")->click();
        const auto custom = sent<client::SetCustomStatus>(++n);
        ASSERT_TRUE(custom);
        EXPECT_EQ(custom->first.status->emoji, c.expected);
        ASSERT_TRUE(eventually([&] { return list->sheet() != sheet; }));
    }
}

// A status too long for the header ends after its last whole word that fits, never cut in the middle;
// the whole line comes back when the window is wide enough.
TEST_F(BuddyListWindowTest, ALongOwnStatusIsCutAtItsEndBetweenWords) {
    list->perform(Command::ShowSheet{Command::Sheet::customStatus});
    QWidget* sheet = sheetOf<CustomStatusSheet>();
    ASSERT_NE(sheet, nullptr);
    const QString words = QStringLiteral("Neon Tide Rising (feat. Veronica Lux) - The Static Lullabies");
    QTest::keyClicks(child<QLineEdit>(*sheet, "statusText"), words);
    child<QPushButton>(*sheet, "set")->click();
    ASSERT_TRUE(eventually([&] { return client->account().myCustomStatus().has_value(); }));
    auto* header = list->findChild<MyHeader*>();
    auto* status = child<QToolButton>(*header, "statusMenu");
    QTest::qWait(20);
    const QString shown = status->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // The button holds its text whole, inside the header.
    EXPECT_LE(status->sizeHint().width(), status->width());
    EXPECT_LE(status->mapTo(header, QPoint(status->width(), 0)).x(), header->width());

    list->resize(900, 560);
    ASSERT_TRUE(eventually([&] { return status->text().endsWith(words); })) << status->text().toStdString();
    const QString full = status->text();
    const QString kept = shown.chopped(1);
    EXPECT_TRUE(full.startsWith(kept)) << shown.toStdString();
    // The cut ends a word: what follows it is no part of one.
    EXPECT_FALSE(full.at(kept.size()).isLetterOrNumber()) << shown.toStdString();
}

TEST_F(BuddyListWindowTest, NewcomerSheetsComeInTurnThenTheTour) {
    client->account().setFirstSignOnInterests(Interests{"chess"});
    client->account().setRecoveryCodeToShow("ABCD-EFGH");
    ASSERT_TRUE(eventually(
        [&] { return list->sheet() != nullptr && list->sheet()->objectName() == "recoveryCodeSheet"; }));
    qobject_cast<QDialog*>(list->sheet())->reject();
    EXPECT_FALSE(client->account().recoveryCodeToShow());
    ASSERT_TRUE(eventually(
        [&] { return list->sheet() != nullptr && list->sheet()->objectName() == "interestsSheet"; }));
    qobject_cast<QDialog*>(list->sheet())->reject();
    EXPECT_FALSE(client->account().firstSignOnInterests());
    EXPECT_TRUE(client->currentTourStep().has_value());
}

// The interests a newcomer is offered come up once: going past them to a sheet of the member's own
// (Add a Buddy, as often as they like) answers them, as Skip does, and they don't come back after it.
TEST_F(BuddyListWindowTest, TheNewcomersInterestsPassedByForAnotherSheetDontComeBack) {
    server.send(member, server::FirstSignOn{.interests = {"chess"}});
    // On screen, not only waiting to come up: one the member never saw comes up after their sheet.
    ASSERT_TRUE(eventually([&] {
        return list->sheet() != nullptr && list->sheet()->objectName() == "interestsSheet" &&
               list->sheet()->isVisible();
    }));
    for (int time = 0; time < 3; ++time) {
        SCOPED_TRACE(time);
        child<QToolButton>(*list->toolbar().current(), "addBuddy")->click();
        QWidget* sheet = sheetOf<AddBuddySheet>();
        ASSERT_NE(sheet, nullptr);
        QTest::keyClick(child<QLineEdit>(*sheet, "buddyName"), Qt::Key_Escape);
        // Answered, and the table's next look at what is wanted puts nothing up.
        ASSERT_TRUE(eventually(
            [&] { return list->sheet() == nullptr && !client->account().firstSignOnInterests(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(list->sheet(), nullptr) << list->sheet()->objectName().toStdString();
    }
    // A reconnect's sign-on that sends them again doesn't put them up either.
    server.send(member, server::FirstSignOn{.interests = {"chess"}});
    roundTrip();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->sheet(), nullptr);
}

TEST_F(BuddyListWindowTest, AGalleryLinkOpensTheGallerySheetAndClosingItClearsTheShare) {
    // The process's locker, here on the test's settings and with no session of its own.
    struct SharedLocker {
        explicit SharedLocker(UserDefaults& defaults) { LockerSync::useSharedDefaults(&defaults); }
        ~SharedLocker() { LockerSync::useSharedDefaults(nullptr); }
    } locker(*defaults);
    client->offerPendingLink(PendingLink::galleryShare("abcdefgh"));
    ASSERT_TRUE(eventually(
        [&] { return list->sheet() != nullptr && list->sheet()->objectName() == "gallerySheet"; }));
    QWidget* sheet = list->sheet();
    ASSERT_TRUE(eventually([&] { return sheet->findChild<QLabel*>("problem") != nullptr; }));
    EXPECT_EQ(sheet->findChild<QLabel*>("problem")->text(), QStringLiteral("This server has no gallery."));
    child<QPushButton>(*sheet, "ok")->click();
    ASSERT_TRUE(eventually([&] { return list->sheet() == nullptr; }));
}

TEST_F(BuddyListWindowTest, AChallengeSheetStaysWhileItsInviteIsFirst) {
    const Date later = std::chrono::system_clock::now() + std::chrono::minutes(10);
    const ChallengeInvite first{
        .id = "c1", .from = "Ann", .app = "chess", .game = "blitz", .gameName = "Blitz", .expiresAt = later};
    const ChallengeInvite second{
        .id = "c2", .from = "Cy", .app = "chess", .game = "blitz", .gameName = "Blitz", .expiresAt = later};
    client->apps().setChallengeInvites({first, second});
    ASSERT_TRUE(eventually(
        [&] { return list->sheet() != nullptr && list->sheet()->objectName() == "challengeSheet"; }));
    QPointer<QWidget> shown = list->sheet();
    // Closing it any other way than by an answer changes nothing.
    list->sheet()->close();
    QTest::qWait(20);
    EXPECT_EQ(list->sheet(), shown.data());
    // Escape declines it, and the next challenge's sheet follows.
    qobject_cast<QDialog*>(list->sheet())->reject();
    ASSERT_TRUE(eventually([&] { return list->sheet() != nullptr && list->sheet() != shown; }));
    EXPECT_EQ(list->sheet()->objectName(), "challengeSheet");
    EXPECT_EQ(client->apps().challengeInvites(), std::vector<ChallengeInvite>{second});
    client->apps().setChallengeInvites({});
    ASSERT_TRUE(eventually([&] { return list->sheet() == nullptr; }));
}

TEST_F(BuddyListWindowTest, AChallengeThatRanOutGivesWayToALiveOne) {
    using namespace std::chrono_literals;
    const auto now = std::chrono::system_clock::now();
    const ChallengeInvite dead{.id = "c1",
                               .from = "Ann",
                               .app = "chess",
                               .game = "blitz",
                               .gameName = "Blitz",
                               .expiresAt = now - 5s};
    const ChallengeInvite shortLived{.id = "c2",
                                     .from = "Cy",
                                     .app = "chess",
                                     .game = "blitz",
                                     .gameName = "Blitz",
                                     .expiresAt = now + 3s};
    const ChallengeInvite live{.id = "ch-x1",
                               .from = "Alan",
                               .app = "chess",
                               .game = "blitz",
                               .gameName = "rated Blitz",
                               .expiresAt = now + 120s};
    const auto shownId = [&] {
        const auto* sheet = qobject_cast<ChallengeSheet*>(list->sheet());
        return sheet ? sheet->invite().id : std::string();
    };
    client->apps().setChallengeInvites({dead});
    ASSERT_TRUE(eventually([&] { return shownId() == "c1"; }));
    // A live one arriving behind the dead one is on the sheet at once, the dead one still waiting.
    client->apps().setChallengeInvites({dead, live});
    ASSERT_TRUE(eventually([&] { return shownId() == "ch-x1"; }));
    EXPECT_EQ(client->apps().challengeInvites().size(), 2U);
    // One on screen that runs out gives way to the next still running, without an answer.
    client->apps().setChallengeInvites({dead, shortLived, live});
    ASSERT_TRUE(eventually([&] { return shownId() == "c2"; }));
    ASSERT_TRUE(eventually([&] { return shownId() == "ch-x1"; }, 6000));
    // When the live one is answered, those that ran out behind it go with it, unanswered.
    qobject_cast<QDialog*>(list->sheet())->reject();
    ASSERT_TRUE(eventually([&] { return list->sheet() == nullptr; }));
    EXPECT_TRUE(client->apps().challengeInvites().empty());
}

// As a server sends them: a run of challenges each running out in turn, and one running out behind
// them. Each that runs out gives the sheet to the next, none comes back, at most one "Time's up" shows,
// and an answer or a live arrival clears what ran out behind; only the sheet answered is answered.
TEST_F(BuddyListWindowTest, ChallengesThatRanOutNeverComeBackAndOneAnswerClearsThem) {
    const auto send = [&](const std::string& id, int64_t inMs) {
        server.send(member, server::Challenged{.id = id,
                                               .from = "Ann",
                                               .fromNumber = 7000,
                                               .app = "chess",
                                               .game = "blitz",
                                               .gameName = "Blitz",
                                               .expiresAt = QDateTime::currentMSecsSinceEpoch() + inMs});
    };
    const auto shownId = [&] {
        const auto* sheet = qobject_cast<ChallengeSheet*>(list->sheet());
        return sheet ? sheet->invite().id : std::string();
    };
    const auto waiting = [&] {
        std::vector<std::string> ids;
        for (const ChallengeInvite& invite : client->apps().challengeInvites()) {
            ids.push_back(invite.id);
        }
        return ids;
    };
    const auto answers = [&] { return server.receivedOf<client::AnswerChallenge>(); };

    // Two in a row run out on screen, one behind them before either: the sheet walks on to the live one.
    send("m0", 3'000);
    send("m1", 4'500);
    send("behind", 2'500);
    send("own", 120'000);
    send("next", 120'000);
    ASSERT_TRUE(eventually([&] { return shownId() == "m0"; }));
    ASSERT_TRUE(eventually([&] { return shownId() == "m1"; }));
    ASSERT_TRUE(eventually([&] { return shownId() == "own"; }));
    // Answering it clears those that ran out, and the next live one follows.
    qobject_cast<QDialog*>(list->sheet())->reject();
    ASSERT_TRUE(eventually([&] { return shownId() == "next"; }));
    EXPECT_EQ(waiting(), std::vector<std::string>{"next"});
    qobject_cast<QDialog*>(list->sheet())->reject();
    ASSERT_TRUE(eventually([&] { return list->sheet() == nullptr; }));
    ASSERT_TRUE(eventually([&] { return answers().size() == 2U; }));
    EXPECT_EQ(answers()[0].id, "own");
    EXPECT_EQ(answers()[1].id, "next");

    // All running out: the last one on screen stays at "Time's up", and a live arrival takes its place
    // and clears the rest.
    send("a0", 1'500);
    send("a1", 2'500);
    ASSERT_TRUE(eventually([&] { return shownId() == "a1"; }));
    ASSERT_TRUE(eventually(
        [&] { return qobject_cast<ChallengeSheet*>(list->sheet())->countdownLine().text() == "Time's up"; }));
    EXPECT_EQ(waiting(), (std::vector<std::string>{"a0", "a1"}));
    send("live", 120'000);
    ASSERT_TRUE(eventually([&] { return shownId() == "live"; }));
    EXPECT_EQ(waiting(), std::vector<std::string>{"live"});

    // Answered at "Time's up", the one on screen is still answered (the server decides whether it
    // counts), and what ran out behind it goes unanswered.
    send("b0", 1'500);
    send("b1", 2'500);
    qobject_cast<QDialog*>(list->sheet())->reject();
    ASSERT_TRUE(eventually([&] { return shownId() == "b1"; }));
    ASSERT_TRUE(eventually(
        [&] { return qobject_cast<ChallengeSheet*>(list->sheet())->countdownLine().text() == "Time's up"; }));
    qobject_cast<QDialog*>(list->sheet())->accept();
    ASSERT_TRUE(eventually([&] { return answers().size() == 4U; }));
    EXPECT_EQ(answers()[3].id, "b1");
    EXPECT_TRUE(answers()[3].accept);
    EXPECT_TRUE(waiting().empty());
    QTest::qWait(100);
    EXPECT_EQ(list->sheet(), nullptr);
}

TEST_F(BuddyListWindowTest, TheNextWarningRewritesTheAlertAndClosingItClearsTheNotice) {
    client->account().setWarningNotice(Sentence("You were warned by Bo."));
    ASSERT_TRUE(eventually([&] { return qobject_cast<QMessageBox*>(list->sheet()) != nullptr; }));
    const QPointer<QMessageBox> alert = qobject_cast<QMessageBox*>(list->sheet());
    client->account().setWarningNotice(Sentence("You were warned by Cy."));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alert);
    EXPECT_EQ(list->sheet(), alert.data());
    EXPECT_EQ(alert->text(), "You were warned by Cy.");
    EXPECT_EQ(alert->windowTitle(), "You were warned by Cy.");
    EXPECT_EQ(alert->informativeText(),
              "A higher warning level slows how fast you can send messages. It comes down over time.");
    // A long or turned name is cut on its own in the title (and the text, as every alert's sentence is):
    // the words around it stay whole, and the alert keeps the notice as sent.
    for (const std::string& name :
         {"Ren\u202E" + std::string(10000, 'R'), std::string(10000, 'R') + "\u202E"}) {
        const Sentence notice = IMRules::warningNotice(name, 30);
        client->account().setWarningNotice(notice);
        const QString title = alert->windowTitle();
        EXPECT_TRUE(title.startsWith("You have been warned by ")) << title.toStdString();
        EXPECT_TRUE(title.endsWith(". Your warning level is now 30%.")) << title.toStdString();
        EXPECT_EQ(title.count(QChar(0x2026)), 1);
        EXPECT_LE(title.size(), PlainText::mostTitleCharacters);
        EXPECT_EQ(PlainText::sentText(*alert).toStdString(), notice.text);
    }
    alert->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(client->account().warningNotice());
}

// The posted work of one turn of the event loop, and the widgets it let go.
void finishTurn() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each warning on screen is laid out once at the alert's width, however long its text or its words,
// and the alert stays within the screen's width.
TEST_F(BuddyListWindowTest, EachWarningOnScreenTakesOneLayoutAndStaysWithinTheScreensWidth) {
    client->account().setWarningNotice(Sentence("You were warned by Bo."));
    ASSERT_TRUE(eventually([&] { return qobject_cast<QMessageBox*>(list->sheet()) != nullptr; }));
    const QPointer<QMessageBox> alert = qobject_cast<QMessageBox*>(list->sheet());
    finishTurn();
    QString sentence;
    while (sentence.size() < 10'000) {
        sentence += QStringLiteral("warned again ");
    }
    const QString word(10'000, QLatin1Char('w'));
    const QRect screen = alert->screen()->availableGeometry();
    for (const QString& notice :
         {QStringLiteral("You were warned by Cy."), sentence, word, QStringLiteral("You were warned by Di."),
          word + QStringLiteral(" by Ed"), sentence}) {
        SCOPED_TRACE(notice.left(30).toStdString());
        testing::WidgetWorkCount work(*alert);
        client->account().setWarningNotice(Sentence::outside(notice.toStdString()));
        finishTurn();
        ASSERT_TRUE(alert);
        EXPECT_EQ(PlainText::sentText(*alert), notice);
        EXPECT_LE(work.resizes(), 2);
        EXPECT_LE(work.layouts(), 1);
        EXPECT_LE(alert->frameGeometry().width(), screen.width());
    }
}

TEST_F(BuddyListWindowTest, TheToolbarIsMadeAgainOnlyWhenWhatItShowsChanges) {
    const QPointer<QWidget> shown = list->toolbar().current();
    server.send(member, server::BuddyGroups{.list = {{"Friends", {"Ann"}}, {"Later", {"Bo", "Cy"}}}});
    ASSERT_TRUE(eventually([&] {
        return client->buddyList().groups().size() == 2 && client->buddyList().groups()[1].name == "Later";
    }));
    finishTurn();
    EXPECT_TRUE(shown);
    EXPECT_EQ(list->toolbar().current(), shown.data());
    client->apps().setApps({{.id = "chess", .name = "Chess"}});
    finishTurn();
    EXPECT_FALSE(shown);
    EXPECT_NE(list->toolbar().current()->findChild<QToolButton*>("app:chess"), nullptr);

    // What waits for the operators changes the admin control in place, badge and all. The badge, of
    // one to three characters, lies whole inside the button, which grows to hold it beside its face and
    // gives the room back when it goes.
    client->operators().setIsOperator(true);
    finishTurn();
    const QPointer<QWidget> operating = list->toolbar().current();
    auto* admin = child<QToolButton>(*operating, "admin");
    const QSize bare = admin->sizeHint();
    for (const auto& [reports, badge, tooltip] :
         {std::tuple<int64_t, QString, QString>{2, "2", "Admin Panel: 2 reports waiting"},
          {0, "", "Admin Panel"},
          {1, "1", "Admin Panel: 1 report waiting"},
          {99, "99", "Admin Panel: 99 reports waiting"},
          {150, "99+", "Admin Panel: 150 reports waiting"}}) {
        client->operators().apply(server::AdminWaiting{.reports = reports});
        finishTurn();
        ASSERT_EQ(list->toolbar().current(), operating.data()) << reports;
        const auto* shownBadge = admin->findChild<QLabel*>("adminBadge");
        EXPECT_EQ(shownBadge != nullptr ? shownBadge->text() : QString(), badge) << reports;
        EXPECT_EQ(admin->toolTip(), tooltip) << reports;
        if (shownBadge == nullptr) {
            EXPECT_EQ(admin->sizeHint(), bare) << reports;
            continue;
        }
        // At the size it asks for, as the toolbar's row gives it.
        admin->resize(admin->sizeHint());
        EXPECT_TRUE(admin->rect().contains(shownBadge->geometry()))
            << reports << ": the badge at " << shownBadge->x() << "," << shownBadge->y() << " "
            << shownBadge->width() << "×" << shownBadge->height() << " in " << admin->width() << "×"
            << admin->height();
        EXPECT_GE(shownBadge->width(), shownBadge->sizeHint().width()) << reports << ": its digits are cut";
        const QRect face = qobject_cast<BadgedToolButton*>(admin)->faceRect();
        EXPECT_EQ(face.size(), bare) << reports << ": the face keeps its size";
        // Past the face's top-trailing corner, as the count hangs there.
        EXPECT_GT(shownBadge->geometry().right(), face.right()) << reports;
        EXPECT_LT(shownBadge->geometry().top(), face.top()) << reports;
    }
}

// A welcome changes the name, the apps and whether the member operates in one go: the toolbar's three
// variants are made once for all of it, not once for each.
TEST_F(BuddyListWindowTest, ChangesOfOneTurnMakeTheToolbarOnce) {
    finishTurn();
    testing::WidgetWorkCount work(list->toolbar());
    client->account().setScreenName("Ada Again");
    client->apps().setApps({{.id = "chess", .name = "Chess"}, {.id = "go", .name = "Go"}});
    client->operators().setIsOperator(true);
    EXPECT_EQ(work.widgetsMade(), 0) << "nothing is made before the turn ends";
    finishTurn();
    EXPECT_EQ(work.childrenMade(), 3) << "one row for each variant";
    EXPECT_NE(list->toolbar().findChild<QToolButton*>("app:go"), nullptr);
    EXPECT_NE(list->toolbar().current()->findChild<QToolButton*>("admin"), nullptr);
}

// Each welcome brings a new name and a new app list. While the kinds of apps stay the same the toolbar
// makes nothing: its controls take the new apps in place, and My Profile asks for the name held when clicked.
TEST_F(BuddyListWindowTest, WelcomesWithTheSameKindsOfAppsChangeTheToolbarInPlace) {
    const auto welcome = [&](const std::string& name, const std::string& app) {
        server.send(
            member,
            server::Welcome{.name = name,
                            .number = 7,
                            .apps = std::vector<AppInfo>{
                                {.id = app, .name = app, .url = "http://" + app + ".example/", .emoji = "🎲"},
                                {.id = app + "-tv", .name = app + " TV"}}});
        ASSERT_TRUE(eventually([&] {
            return client->account().screenName() == name && !client->apps().apps().empty() &&
                   client->apps().apps()[0].id == app;
        }));
        finishTurn();
    };
    welcome("Ada", "chess");
    const QPointer<QWidget> shown = list->toolbar().current();
    testing::WidgetWorkCount work(list->toolbar());
    welcome("Ada Again", "go");
    welcome("Ada Once More", "dice");
    EXPECT_EQ(work.widgetsMade(), 0);
    EXPECT_EQ(list->toolbar().current(), shown.data());
    EXPECT_EQ(list->toolbar().findChild<QToolButton*>("app:chess"), nullptr);
    EXPECT_EQ(list->toolbar().findChildren<QToolButton*>("app:dice-tv").size(), 1)
        << "as a button in the widest variant only";
    auto* app = list->toolbar().findChild<QToolButton*>("app:dice");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->text(), "🎲");
    EXPECT_EQ(app->toolTip(), "dice");
    // Not an address that takes a ticket: the link waits for the member to confirm it.
    app->click();
    EXPECT_EQ(client->apps().pendingLink(), "http://dice.example/");
    child<QToolButton>(*list->toolbar().current(), "myProfile")->click();
    EXPECT_NE(windows->find("profile", "ada once more"), nullptr);
}

// What the account announces but the header doesn't show (which devices, an icon left as it was) measures
// nothing and lays nothing out; a new status line lays the window out once.
TEST_F(BuddyListWindowTest, TheHeaderLaysOutOnlyForWhatItShows) {
    client->account().setDevices({Device{.id = "here"}});
    finishTurn();
    testing::WidgetWorkCount work(*list);
    for (int turn = 0; turn < 5; ++turn) {
        client->account().setDevices({Device{.id = "elsewhere" + std::to_string(turn)}});
        client->account().setMyAvatar(client->account().myAvatar());
        finishTurn();
    }
    EXPECT_EQ(work.layouts(), 0);
    EXPECT_EQ(work.widgetsMade(), 0);
    client->account().setMyWarning(40);
    finishTurn();
    EXPECT_EQ(work.layouts(), 1);
    EXPECT_TRUE(child<QToolButton>(*list, "statusMenu")->text().contains("40%"));
}

// A warning of the session shows on the list; signing off by the toolbar leaves it behind, so the
// sign-on form doesn't read as if the sign-on had failed.
TEST_F(BuddyListWindowTest, SigningOffLeavesTheSessionsWarningBehind) {
    server.sendRawToNewest(QByteArrayLiteral("{\"im\":42}\n"));
    ASSERT_TRUE(eventually([&] { return client->lastError() == std::string(ChatClient::skippedLineText); }));
    auto* signOff = list->findChild<QToolButton*>("signOff");
    ASSERT_NE(signOff, nullptr);
    QTest::mouseClick(signOff, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOff; }));
    EXPECT_FALSE(client->lastError());
}

TEST_F(BuddyListWindowTest, ErrorStripClosesAndTheToolbarFollowsTheWidth) {
    client->setLastError(Sentence::outside("That group name is taken."));
    auto* strip = child<QWidget>(*list, "errorStrip");
    EXPECT_TRUE(strip->isVisible());
    child<QToolButton>(*list, "closeError")->click();
    EXPECT_FALSE(client->lastError());
    EXPECT_FALSE(strip->isVisible());

    client->apps().setApps({{.id = "chess", .name = "Chess", .emoji = "♟️"},
                            {.id = "go", .name = "Go"},
                            {.id = "cards", .name = "Cards"},
                            {.id = "dice", .name = "Dice"}});
    list->resize(600, 560);
    ASSERT_TRUE(eventually([&] { return list->toolbar().variant() == 0; }));
    list->resize(250, 560);
    ASSERT_TRUE(eventually([&] { return list->toolbar().variant() != 0; }));
    EXPECT_NE(list->toolbar().current()->findChild<QToolButton*>("apps"), nullptr);
    testing::saveScreenshots(*list, "buddy-list");
}

class AvatarUploadTest : public BuddyListWindowTest {
protected:
    // Answers the upload's pieces and the icon request as a server that keeps the picture does.
    QByteArray uploaded() {
        QByteArray bytes;
        const auto first = sent<client::UploadPart>();
        EXPECT_TRUE(first);
        if (!first) {
            return bytes;
        }
        for (int64_t i = 0; i < first->first.count; ++i) {
            const auto piece = sent<client::UploadPart>(static_cast<std::size_t>(pieces + i + 1));
            bytes += QByteArray::fromBase64(QByteArray::fromStdString(piece->first.data));
            server.send(member,
                        i + 1 < first->first.count ? ServerMessage(server::Ok{})
                                                   : ServerMessage(server::MediaUploaded{.media = stored()}),
                        piece->second);
        }
        pieces += first->first.count;
        const auto setIcon = sent<client::SetIcon>(++icons);
        EXPECT_TRUE(setIcon);
        server.send(member, server::Icon{.media = stored()}, setIcon->second);
        return bytes;
    }
    static MediaInfo stored() {
        return MediaInfo{.id = "m1",
                         .kind = "icon",
                         .width = 64,
                         .height = 64,
                         .bytes = 10,
                         .status = "pending",
                         .url = "https://media.example/i.png"};
    }
    AvatarPicker::Models pickerModels() {
        return {client->account(), client->uploads(), ServerCapabilities::of(client->connectionStatus())};
    }
    int64_t pieces = 0;
    std::size_t icons = 0;
};

// On a server without buddy icons the picker is the emoji alone, as tall as they need, and opening it
// warns of nothing.
TEST_F(AvatarUploadTest, WithoutIconsThePickerIsTheEmojiAloneWithNoBandAndNoWarning) {
    const ServerCapabilities noIcons{.supports = [](std::string_view) { return false; },
                                     .watch = [](QObject*, const std::function<void()>&) {}};
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            // The offscreen platform's own notes are no fault of the picker's.
            if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith("This plugin does not support")) {
                warnings << text;
            }
        });
    AvatarPicker picker({client->account(), client->uploads(), noIcons});
    picker.show();
    qInstallMessageHandler(before);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    QLabel* headline = nullptr;
    for (QLabel* label : picker.findChildren<QLabel*>()) {
        headline = label->text() == "Your emoji" ? label : headline;
    }
    ASSERT_NE(headline, nullptr);
    // The headline sits at the face's top margin, and the popover ends at the margin below the field
    // for a typed emoji and the line under it that says why its Use is grey, its last line.
    EXPECT_LE(headline->mapTo(&picker, QPoint()).y(), 14 + picker.frameWidth() + 2);
    auto* last = picker.findChild<QLabel*>("useNotYet");
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    EXPECT_LE(picker.height() - (last->mapTo(&picker, QPoint()).y() + last->height()),
              14 + picker.frameWidth() + 2);
}

TEST_F(AvatarUploadTest, APictureThatFitsGoesUpAsItIsAndAGifStaysAnimated) {
    QTemporaryDir folder;
    QImage still(64, 64, QImage::Format_ARGB32);
    still.fill(Qt::darkCyan);
    const QString png = folder.filePath("icon.png");
    ASSERT_TRUE(still.save(png));
    // From here the test answers the upload itself.
    server.setStalled(true);
    AvatarPicker picker(pickerModels());
    picker.show();
    picker.pictureChosen(png);
    QImage sentImage = QImage::fromData(uploaded());
    EXPECT_EQ(sentImage.size(), QSize(64, 64));
    ASSERT_TRUE(eventually([&] { return !picker.uploading(); }));
    EXPECT_FALSE(picker.problem());
    EXPECT_EQ(child<QLabel>(picker, "iconNote")->text().toStdString(),
              "Only you see it until an operator approves it. Everyone else sees your emoji until then.");

    // Two frames, written by giflib.
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    const auto animation = encodeAnimatedGif({red, blue}, {0.2, 0.2});
    ASSERT_TRUE(animation);
    const QString gif = folder.filePath("two.gif");
    QFile gifFile(gif);
    ASSERT_TRUE(gifFile.open(QIODevice::WriteOnly));
    gifFile.write(*animation);
    gifFile.close();
    picker.pictureChosen(gif);
    QBuffer buffer;
    buffer.setData(uploaded());
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "gif");
    EXPECT_EQ(reader.imageCount(), 2);
}

TEST_F(AvatarUploadTest, APictureThatIsNotASmallSquareIsCroppedFirst) {
    QTemporaryDir folder;
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(Qt::darkRed);
    const QString path = folder.filePath("wide.png");
    ASSERT_TRUE(wide.save(path));
    server.setStalled(true);
    AvatarPicker picker(pickerModels());
    picker.show();
    picker.pictureChosen(path);
    auto* crop = child<QPushButton>(picker, "cropUse");
    ASSERT_TRUE(eventually([&] { return crop->isVisible(); }));
    // Cancelling goes back with nothing sent; choosing again and using the square uploads 128 × 128.
    child<QPushButton>(picker, "cropCancel")->click();
    EXPECT_FALSE(crop->isVisible());
    picker.pictureChosen(path);
    ASSERT_TRUE(eventually([&] { return crop->isVisible(); }));
    crop->click();
    EXPECT_EQ(QImage::fromData(uploaded()).size(), QSize(128, 128));
    EXPECT_EQ(server.receivedOf<client::UploadPart>().size(), 1U);
}

TEST_F(AvatarUploadTest, AFileThatIsNoPictureIsNamedToTheMemberOnly) {
    QTemporaryDir folder;
    const QString path = folder.filePath("secret-plans.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    AvatarPicker picker(pickerModels());
    picker.show();
    picker.pictureChosen(path);
    ASSERT_TRUE(eventually([&] { return picker.problem().has_value(); }));
    EXPECT_EQ(picker.problem()->toStdString(), "\u201Csecret-plans.txt\u201D isn't a picture Velmorin can "
                                               "read. Try a PNG, JPEG, HEIC, GIF, or WebP.");
    const auto note = sent<client::NoteProblem>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->first.text.find("secret-plans"), std::string::npos) << note->first.text;
    EXPECT_EQ(note->first.text.rfind("Icon: ", 0), 0U);
    EXPECT_FALSE(picker.uploading());
    testing::saveScreenshots(picker, "avatar-picker");
}

} // namespace
} // namespace velmorin

namespace velmorin {
namespace {

class WithGroupChatsTest : public BuddyListWindowTest {
protected:
    WithGroupChatsTest() : BuddyListWindowTest({"groups", "groupChats"}) {}
};

TEST_F(WithGroupChatsTest, ManyGroupChatsScrollWithTheBuddiesAndKeepTheListsSize) {
    std::vector<GroupChat> chats;
    for (int i = 0; i < 25; ++i) {
        chats.push_back({.id = "g" + std::to_string(i),
                         .name = "Chat number " + std::to_string(i),
                         .members = {{.name = "Ada", .number = 1, .avatar = "🙂", .online = true}},
                         .lastAt = 1000 + i});
    }
    server.send(member, server::GroupChats{.list = chats});
    ASSERT_TRUE(eventually([&] { return client->groupChats().groupChats().size() == 25; }));
    auto* tree = child<QTreeView>(*list, "buddyTree");
    auto* section = list->findChild<QWidget*>("groupChatsSection");
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(eventually([&] { return section->findChildren<QWidget*>("chatRow").size() == 25; }));
    QTest::qWait(50);

    // The window stays as the member made it, and the buddies keep the room the list has.
    EXPECT_EQ(list->size(), QSize(300, 560));
    EXPECT_LE(list->minimumSizeHint().height(), 560);
    EXPECT_GT(tree->viewport()->height(), 300);
    // The chats are the list's first rows: the section scrolls away with them.
    EXPECT_TRUE(tree->viewport()->isAncestorOf(section));
    EXPECT_GE(section->height(), section->heightForWidth(section->width()));
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    QTest::qWait(20);
    EXPECT_GT(tree->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(section->geometry().top(), -tree->verticalScrollBar()->maximum());
    const QModelIndex work = list->model().sectionIndex("Work");
    ASSERT_TRUE(work.isValid());
    EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualRect(work)));
    tree->verticalScrollBar()->setValue(0);
    QTest::qWait(20);
    testing::saveLightAndDarkScreenshots(*list, "buddy-list-group-chats");

    // A click on a chat's row is not a click on the section's heading: the section stays open.
    QTest::qWait(50);
    QWidget* firstRow = section->findChildren<QWidget*>("chatRow").front();
    QTest::mouseClick(firstRow, Qt::LeftButton, {}, firstRow->rect().center());
    QTest::qWait(50);
    const QList<QWidget*> rows = section->findChildren<QWidget*>("chatRow");
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](QWidget* row) { return row->isVisible(); }));

    // A chat that goes takes its room with it.
    const int tall = section->height();
    chats.resize(2);
    server.send(member, server::GroupChats{.list = chats});
    ASSERT_TRUE(eventually([&] { return section->height() < tall / 4; }));
}

// The list while the session waits to reconnect, on timers of the test's own: the next attempt waits
// until the test lets it go.
class ReconnectingTest : public BuddyListWindowTest {
protected:
    ReconnectingTest() : BuddyListWindowTest({"groups", "groupChats"}) { timers = &manual; }

    // What the window shows on the screen, as its backing store holds it, and the window painted afresh.
    QImage onScreen() const {
        return list->screen()->grabWindow(list->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage fresh() const { return list->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The darkest ink of the list's buddy rows, as the member sees it: fainter while the list is faded.
    // (The group chats' buttons above them keep their words on their faces.)
    int darkestInList() const {
        auto* tree = child<QTreeView>(*list, "buddyTree");
        const int first = std::max(0, tree->visualRect(list->model().sectionIndex("Friends")).top());
        const QRect area(tree->viewport()->mapTo(list.get(), QPoint(0, first)),
                         tree->viewport()->size() - QSize(0, first));
        const QImage picture = fresh().copy(area);
        int darkest = 255;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                darkest = std::min(darkest, qGray(picture.pixel(x, y)));
            }
        }
        return darkest;
    }

    ManualTimers manual;
};

// The list is faded by its inks, not through a picture of it: as it moves down under the banner and
// scrolls, what is on the screen is the list painted afresh, never the rows it showed before under the
// new ones; its rows, and the group chats' own widget among them, read fainter yet at 4.5:1, and take
// their own inks again once the client is back on.
TEST_F(ReconnectingTest, TheFadedListIsDrawnAfreshAsItMovesAndScrolls) {
    server.send(member,
                server::GroupChatInvite{.chat = {.id = "party", .name = "Friday Party"}, .from = "Ann"});
    ASSERT_TRUE(eventually([&] { return !client->groupChats().groupChatInvites().empty(); }));
    // Short enough for the rows to scroll.
    list->resize(300, 330);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    QTest::qWait(50);
    auto* tree = child<QTreeView>(*list, "buddyTree");
    const int signedOnInk = darkestInList();
    const int top = tree->y();

    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    ASSERT_TRUE(eventually([&] { return tree->y() > top; })) << "the banner pushes the list down";
    QTest::qWait(50);
    EXPECT_TRUE(onScreen() == fresh())
        << "moved under the banner, the screen shows other pixels than the list painted afresh";
    EXPECT_GT(darkestInList(), signedOnInk);
    // At 4.5:1 on white, the faintest ink of body text is #767676.
    EXPECT_LE(darkestInList(), 0x76);
    testing::saveLightAndDarkScreenshots(*list, "buddy-list-reconnecting");
    ASSERT_GT(tree->verticalScrollBar()->maximum(), 0);
    for (const int by : {7, tree->verticalScrollBar()->maximum()}) {
        tree->verticalScrollBar()->setValue(by);
        // The uncovered strip is painted on a later turn of the event loop, later still on a busy machine.
        EXPECT_TRUE(eventually([&] { return onScreen() == fresh(); }))
            << "scrolled to " << by << ", the screen shows other pixels than the list painted afresh";
    }
    tree->verticalScrollBar()->setValue(0);

    manual.advance(std::chrono::seconds(30));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    ASSERT_TRUE(eventually([&] { return tree->y() == top; }));
    QTest::qWait(50);
    EXPECT_TRUE(onScreen() == fresh());
    // The rows the sign-on brought back may be others; their inks are the list's own again.
    EXPECT_EQ(darkestInList(), signedOnInk);
}

// The problem line names the chosen file as it is named: markup in a file name is its own characters.
TEST_F(AvatarUploadTest, AFileNameThatLooksLikeMarkupIsShownAsItsOwnCharacters) {
    QTemporaryDir folder;
    const QString name = QStringLiteral("<img src=x width=300 height=300><h1>plans.txt");
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    AvatarPicker picker(pickerModels());
    picker.show();
    picker.pictureChosen(file.fileName());
    ASSERT_TRUE(eventually([&] { return picker.problem().has_value(); }));
    auto* line = child<QLabel>(picker, "iconProblem");
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().contains(name)) << line->text().toStdString();
    EXPECT_FALSE(PlainByDefault::drawsMarkup(*line));
    EXPECT_LT(line->height(), 300) << "no picture is drawn";
}

} // namespace
} // namespace velmorin
