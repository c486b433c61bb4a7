// The chat-log browser: its rules as tables, and the window over a tree of real logs, drawn at 1x and 2x.
#include "app/appearance/appearance_sync.hpp"
#include "app/appearance/look.hpp"
#include "app/chatlogs/chat_logs_window.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/light_and_dark.hpp"
#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/tests/main_thread_gaps.hpp"
#include "protocol/records/text_limits.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;
using testing::MainThreadGaps;
using Conversation = ChatLogsRules::Conversation;

TEST(ChatLogsRules, ConversationsByTitleAcrossKindsSectionsByAccount) {
    const std::vector<Conversation> listed{
        {"ann", "Room: Lobby", "/l/ann/Rooms/Lobby"},
        {"ann", "Bob", "/l/ann/Bob"},
        {"Zed", "bob", "/l/Zed/bob"},
        {"ann", "Group: Team [7]", "/l/ann/Group Chats/Team [7]"},
        {"ann", "alice", "/l/ann/alice"},
        {"Zed", "BOB", "/l/Zed/BOB"},
        {"ann", "\u00C9mile", "/l/ann/\u00C9mile"},
        {"ann", "zoe", "/l/ann/zoe"},
    };
    const auto ordered = ChatLogsRules::ordered(listed);
    std::vector<std::string> titles;
    for (const Conversation& c : ordered) {
        titles.push_back(c.title);
    }
    // Lower-cased, then by code point: "É" (U+00E9 once lower-cased) after every ASCII letter; equal
    // titles keep the listing's order.
    EXPECT_EQ(titles, (std::vector<std::string>{"alice", "Bob", "bob", "BOB", "Group: Team [7]",
                                                "Room: Lobby", "zoe", "\u00C9mile"}));
    const auto sections = ChatLogsRules::sections(ordered);
    ASSERT_EQ(sections.size(), 2U);
    EXPECT_EQ(sections[0].account, "Zed");
    EXPECT_EQ(sections[1].account, "ann");
    EXPECT_EQ(sections[0].rows.size(), 2U);
    EXPECT_EQ(sections[1].rows.front().title, "alice");
    EXPECT_TRUE(ChatLogsRules::sections({}).empty());
}

TEST(ChatLogsRules, DayRowsAndText) {
    EXPECT_EQ(ChatLogsRules::orderedDays({"2024-05-02.txt", "2024-05-01.vlog", "2024-05-01.txt",
                                          ".2024-05-03.txt", "Ä.txt", "Z.txt"}),
              (std::vector<std::string>{".2024-05-03.txt", "2024-05-01.txt", "2024-05-01.vlog",
                                        "2024-05-02.txt", "Z.txt", "Ä.txt"}));
    // A day in several folders is one row, in the first folder it is in, with the others in order.
    EXPECT_EQ(ChatLogsRules::mergedDays({{"b.txt", "a.txt"}, {"a.txt", "c.txt"}, {"a.txt"}}),
              (ChatLogsRules::Days{
                  .names = {"a.txt", "b.txt", "c.txt"}, .in = {0, 0, 1}, .alsoIn = {{0, {1, 2}}}}));
    EXPECT_EQ(ChatLogsRules::latestDay({"a.txt", "b.txt"}), 1U);
    EXPECT_EQ(ChatLogsRules::latestDay({}), std::nullopt);
    const struct {
        std::string path;
        std::string label;
        std::string symbol;
    } rows[] = {
        {"/c/2024-05-01.txt", "2024-05-01", "doc.plaintext"},
        {"/c/2024-05-01.vlog", "2024-05-01", "lock.fill"},
        {"/c/.2024-05-01.txt", ".2024-05-01", "doc.plaintext"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ChatLogsRules::dayLabel(row.path), row.label);
        EXPECT_EQ(ChatLogsRules::daySymbol(row.path), row.symbol);
    }
}

// Days of more than one account under a name (another account claimed it, or held it before) name
// each account's as the IM window does, the name kept from turning or hiding the app's number.
TEST(ChatLogsRules, DayRowsNameTheirAccountWhereTheDaysAreWithMoreThanOne) {
    const struct {
        std::vector<std::string> days;
        bool namesAccounts;
    } listings[] = {
        {{"2024-05-01.txt", "2024-05-01 #1005.txt"}, true},
        {{"2024-05-01 #1005.txt", "2024-05-02 #4546.vlog"}, true},
        {{"2024-05-01 #1005.txt", "2024-05-02 #1005.vlog"}, false},
        {{"2024-05-01.txt", "2024-05-02.vlog", "notes #x.txt"}, false},
        {{}, false},
    };
    for (const auto& listing : listings) {
        EXPECT_EQ(ChatLogsRules::namesAccounts(listing.days), listing.namesAccounts) << listing.days.size();
    }
    const struct {
        std::string name;
        std::string conversation;
        bool namesAccounts;
        QString shown;
    } rows[] = {
        {"2024-05-01 #4546.txt", "Hedy", true, "2024-05-01  Hedy  #4546"},
        {"2024-05-01 #4546.txt", "Hedy", false, "2024-05-01"},
        {"notes #x.txt", "Hedy", true, "notes #x"},
        {"2024-05-01.txt", "Hedy", true, "2024-05-01"},
        // A name's override shows as a mark: it can't turn the app's number after it.
        {"2024-05-01 #4546.vlog", "Hedy\u202E", true, QStringLiteral("2024-05-01  Hedy\u21C4  #4546")},
    };
    for (const auto& row : rows) {
        const Sentence shown = ChatLogsRules::dayRow(row.name, row.conversation, row.namesAccounts);
        EXPECT_EQ(OutsideText::shownSentence(shown), row.shown) << row.name;
    }
}

TEST(ChatLogsRules, APageOfADay) {
    using State = ChatLogsRules::DayPage::State;
    const std::string noKey = "This log is encrypted with a key that isn't on this computer.";
    const struct {
        ChatLogsRules::DayPage page;
        std::string path;
        std::string text;
        std::string label;
        std::string notes;
        bool earlier;
        bool later;
    } cases[] = {
        {{.state = State::shown, .lines = {"h", "x"}, .page = 0, .pages = 1},
         "/c/a.vlog",
         "h\nx\n",
         "",
         "",
         false,
         false},
        {{.state = State::unreadable}, "/c/a.vlog", noKey, "", "", false, false},
        {{.state = State::unreadable}, "/c/a.txt", "", "", "", false, false},
        {{.state = State::otherKey}, "/c/a.vlog", noKey, "", "", false, false},
        {{.state = State::shown,
          .lines = {"h", std::nullopt, "y"},
          .page = 1,
          .pages = 3,
          .skipped = 2,
          .unopened = 1},
         "/c/a.vlog",
         "h\n[This line couldn't be opened.]\ny\n",
         "Page 2 of 3",
         "2 lines of this day are too long to show and were left out. 1 line of this page couldn't be "
         "opened.",
         true,
         true},
        {{.state = State::shown, .lines = {"z"}, .page = 2, .pages = 3, .skipped = 1},
         "/c/a.txt",
         "z\n",
         "Page 3 of 3",
         "1 line of this day is too long to show and was left out.",
         true,
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChatLogsRules::shownText(c.page, c.path), c.text);
        EXPECT_EQ(ChatLogsRules::pageLabel(c.page), c.label);
        EXPECT_EQ(ChatLogsRules::notes(c.page), c.notes);
        EXPECT_EQ(ChatLogsRules::hasEarlier(c.page), c.earlier);
        EXPECT_EQ(ChatLogsRules::hasLater(c.page), c.later);
    }
}

class ChatLogsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        defaults->set(Transcripts::Keys::folder, folder());
        for (const auto key :
             {Transcripts::Keys::ims, Transcripts::Keys::rooms, Transcripts::Keys::groupChats}) {
            defaults->set(key, true);
        }
    }

    std::string folder() const { return scratch.path().toStdString() + "/logs"; }

    static Date at(int day, int hour, int minute) {
        return dateFromMilliseconds(QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch());
    }
    static ChatLine said(const std::string& from, const std::string& text, Date time) {
        return ChatLine::make({.from = from, .text = text, .kind = ChatLine::Kind::message, .time = time});
    }

    // Two accounts, buddies, a room and a group chat over three days, one of them sealed.
    void writeSample() {
        FileTranscripts logs(*defaults);
        const Transcripts::IM bob{.me = "ann", .buddy = "Bob"};
        logs.record(said("Bob", "are you coming tonight?", at(5, 18, 2)), bob);
        logs.record(said("ann", "yes, around eight", at(5, 18, 3)), bob);
        logs.record(said("Bob", "see you at the station", at(6, 9, 15)), bob);
        logs.record(said("ann", "/me waves", at(6, 9, 16)), bob);
        logs.record(said("Bob",
                         std::string(140, 'w') + " a very long line that keeps going past the column's edge",
                         at(6, 9, 17)),
                    bob);
        defaults->set(Transcripts::Keys::format, "encrypted");
        logs.record(said("Bob", "this day is sealed", at(7, 10, 0)), bob);
        defaults->set(Transcripts::Keys::format, "plain");
        logs.record(said("alice", "hi ann", at(6, 11, 0)), Transcripts::IM{.me = "ann", .buddy = "alice"});
        logs.record(said("Cy", "welcome to the lobby", at(6, 12, 0)),
                    Transcripts::Room{.me = "ann", .room = "Lobby"});
        ChatLine grouped = said("Dee", "<b>not markup</b>", at(6, 13, 0));
        grouped.seq = 1;
        logs.recordGroupChat({grouped}, "ann", "7", "Team", "Team");
        logs.record(said("Eve", "hello Zed", at(6, 14, 0)),
                    Transcripts::IM{.me = "Zed",
                                    .buddy = "an.extremely.long.screen.name.that.does.not.break.anywhere"});
        logs.flush();
    }

    void select(ChatLogsWindow& window, const std::string& title) {
        auto* list = child<QTreeWidget>(window, "conversations");
        const auto items =
            list->findItems(QString::fromStdString(title), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << title;
        list->setCurrentItem(items.front());
    }

    QString shownText(ChatLogsWindow& window) {
        return child<QPlainTextEdit>(window, "dayText")->toPlainText();
    }

    // The folder's only conversation chosen in the shown window, once its day shows `shown`.
    void openOnly(ChatLogsWindow& window, const std::string& title, const QString& shown) {
        window.resize(860, 560);
        window.show();
        ASSERT_TRUE(eventually([&] { return window.conversations().size() == 1; }));
        select(window, title);
        ASSERT_TRUE(eventually([&] { return shownText(window).contains(shown); }));
    }

    QTemporaryDir scratch;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
};

TEST_F(ChatLogsWindowTest, AnEmptyFolderShowsThePlaceholder) {
    ChatLogsWindow window([this] { return folder(); });
    window.resize(860, 560);
    QSignalSpy loaded(&window, &ChatLogsWindow::loaded);
    window.show();
    ASSERT_TRUE(eventually([&] { return loaded.count() >= 1; }));
    EXPECT_TRUE(child<QWidget>(window, "noChatLogs")->isVisible());
    EXPECT_FALSE(child<QTreeWidget>(window, "conversations")->isVisible());
    EXPECT_EQ(child<QListView>(window, "days")->model()->rowCount(), 0);
    testing::saveScreenshots(window, "chat-logs-empty");
}

TEST_F(ChatLogsWindowTest, ChoosingAConversationOpensItsLatestDay) {
    writeSample();
    ChatLogsWindow window([this] { return folder(); });
    window.resize(860, 560);
    QSignalSpy loaded(&window, &ChatLogsWindow::loaded);
    window.show();
    ASSERT_TRUE(eventually([&] { return window.conversations().size() == 5; }));
    auto* list = child<QTreeWidget>(window, "conversations");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Zed");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "ann");
    QStringList rows;
    for (int i = 0; i < list->topLevelItem(1)->childCount(); ++i) {
        rows << list->topLevelItem(1)->child(i)->text(0);
    }
    EXPECT_EQ(rows, (QStringList{"alice", "Bob", "Group: Team [7]", "Room: Lobby"}));
    EXPECT_FALSE(window.selected());

    select(window, "Bob");
    ASSERT_TRUE(eventually([&] {
        return shownText(window).contains("encrypted with a key") || shownText(window).contains("sealed");
    }));
    auto* days = child<QListView>(window, "days");
    const auto pick = [&](int row) { days->setCurrentIndex(days->model()->index(row, 0)); };
    ASSERT_EQ(days->model()->rowCount(), 3);
    EXPECT_EQ(days->model()->index(2, 0).data().toString(), "2026-03-07");
    EXPECT_EQ(days->currentIndex().row(), 2);
    EXPECT_TRUE(shownText(window).contains("[10:00:00] Bob: this day is sealed"));
    testing::saveScreenshots(window, "chat-logs-sealed-day");

    pick(1);
    ASSERT_TRUE(eventually([&] { return shownText(window).contains("see you at the station"); }));
    EXPECT_TRUE(shownText(window).startsWith("Velmorin: ann and Bob, "));
    testing::saveScreenshots(window, "chat-logs");

    // Without the key a sealed day says so; a group chat's text is shown as it is, never as markup.
    Keychain::setBackend(makeMemoryKeychain());
    pick(2);
    ASSERT_TRUE(eventually([&] {
        return shownText(window) == "This log is encrypted with a key that isn't on this computer.";
    }));
    select(window, "Group: Team [7]");
    ASSERT_TRUE(eventually([&] { return shownText(window).contains("Dee: <b>not markup</b>"); }));

    // Refresh rebuilds the list only: a new day stays out of the open day list.
    select(window, "Bob");
    ASSERT_TRUE(eventually(
        [&] { return child<QListView>(window, "days")->model()->rowCount() == 3 && window.day(); }));
    {
        FileTranscripts logs(*defaults);
        logs.record(said("Bob", "a new day", at(8, 9, 0)), Transcripts::IM{.me = "ann", .buddy = "Bob"});
    }
    // From the keyboard: the toolbar's button is no Tab stop, the refresh key reaches it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::qWait(200);
    const int before = loaded.count();
    QTest::keySequence(&window, QKeySequence::Refresh);
    ASSERT_TRUE(eventually([&] { return loaded.count() > before; }));
    EXPECT_EQ(days->model()->rowCount(), 3);
    EXPECT_EQ(window.selected()->title, "Bob");
    select(window, "alice");
    select(window, "Bob");
    ASSERT_TRUE(eventually([&] { return days->model()->rowCount() == 4; }));
}

// A day's text copies as it was said, character for character.
TEST_F(ChatLogsWindowTest, ACopyOfADayGivesBackItsCharactersAsSaid) {
    const QString said =
        QStringLiteral("a\u00A0b\u2028c \u2060\uFEFF\u200B e\u0301 \u05E9\u05DC\u05D5\u05DD");
    {
        FileTranscripts logs(*defaults);
        logs.record(ChatLogsWindowTest::said("alice", said.toStdString(), at(6, 11, 0)),
                    Transcripts::IM{.me = "ann", .buddy = "alice"});
        logs.flush();
    }
    ChatLogsWindow window([this] { return folder(); });
    ASSERT_NO_FATAL_FAILURE(openOnly(window, "alice", QStringLiteral("alice: a")));
    auto* day = child<QPlainTextEdit>(window, "dayText");
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(day->viewport(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(day->viewport(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // The plain log keeps a line separator as it was said, continued by a TAB, and the day shows it as
    // it is kept.
    EXPECT_TRUE(copied.contains(
        QStringLiteral("alice: a\u00A0b\u2028\tc \u2060\uFEFF\u200B e\u0301 \u05E9\u05DC\u05D5\u05DD")))
        << copied.toStdString();
}

// Older builds made a folder for each letter case a name came in, the member's own name's too: the
// browser shows one conversation, its days from every folder in order, a day of both folders once,
// showing the lines of both files, each file's in its order.
TEST_F(ChatLogsWindowTest, FoldersOfOneNameInOtherLettersCasesShowAsOneConversation) {
    const QTemporaryDir elsewhere;
    {
        FileTranscripts logs(*defaults);
        logs.record(said("ada", "in the first folder", at(5, 9, 0)),
                    Transcripts::IM{.me = "ann", .buddy = "ada"});
        logs.record(said("ada", "later in the first", at(7, 9, 0)),
                    Transcripts::IM{.me = "ann", .buddy = "ada"});
        logs.flush();
        defaults->set(Transcripts::Keys::folder, elsewhere.path().toStdString());
        logs.record(said("Ada", "the same day in the second", at(5, 10, 0)),
                    Transcripts::IM{.me = "Ann", .buddy = "Ada"});
        logs.record(said("Ada", "only in the second", at(6, 9, 0)),
                    Transcripts::IM{.me = "Ann", .buddy = "Ada"});
        logs.flush();
        defaults->set(Transcripts::Keys::folder, folder());
    }
    std::filesystem::rename(elsewhere.path().toStdString() + "/Ann", folder() + "/Ann");
    ChatLogsWindow window([this] { return folder(); });
    window.resize(860, 560);
    window.show();
    ASSERT_TRUE(eventually([&] { return !window.conversations().empty(); }));
    ASSERT_EQ(window.conversations().size(), 1U);
    EXPECT_EQ(child<QTreeWidget>(window, "conversations")->topLevelItemCount(), 1);
    select(window, window.conversations().front().title);
    auto* days = child<QListView>(window, "days");
    ASSERT_TRUE(eventually([&] { return days->model()->rowCount() == 3; }));
    QStringList rows;
    for (int row = 0; row < 3; ++row) {
        rows << days->model()->index(row, 0).data().toString();
    }
    EXPECT_EQ(rows, (QStringList{"2026-03-05", "2026-03-06", "2026-03-07"}));
    const QStringList lines{"in the first folder", "the same day in the second", "only in the second",
                            "later in the first"};
    const auto shownLines = [&] {
        QStringList shown;
        const QString text = shownText(window);
        for (const QString& line : lines) {
            if (text.contains(line)) {
                shown << line;
            }
        }
        return shown;
    };
    QSignalSpy loaded(&window, &ChatLogsWindow::loaded);
    QStringList shown;
    for (int row = 0; row < 3; ++row) {
        const auto before = loaded.count();
        days->setCurrentIndex(days->model()->index(row, 0));
        ASSERT_TRUE(eventually([&] { return loaded.count() > before; }));
        // The day in both folders: one file's page, then the other's.
        while (child<QPushButton>(window, "later")->isVisible() &&
               child<QPushButton>(window, "later")->isEnabled()) {
            shown << shownLines();
            const auto turned = loaded.count();
            QTest::mouseClick(child<QPushButton>(window, "later"), Qt::LeftButton);
            ASSERT_TRUE(eventually([&] { return loaded.count() > turned; }));
        }
        shown << shownLines();
    }
    EXPECT_EQ(shown.size(), 4) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.mid(0, 2).contains("in the first folder") &&
                shown.mid(0, 2).contains("the same day in the second"));
    EXPECT_EQ(shown.mid(2), (QStringList{"only in the second", "later in the first"}));
}

// A name longer than the column stays on one line, cut with an ellipsis, as tall as a short one's row;
// its tooltip shows it whole through the app's plain tips, and a copy of the row gives it as the folder
// holds it.
TEST_F(ChatLogsWindowTest, ALongNameStaysOnOneLineWithItsWholeNameInTheTipAndTheCopy) {
    {
        FileTranscripts logs(*defaults);
        logs.record(said("Bob", "hi", at(6, 11, 0)), Transcripts::IM{.me = "ann", .buddy = "Bob"});
        logs.record(said("Cy", "hello", at(6, 11, 1)), Transcripts::IM{.me = "ann", .buddy = "Cy"});
        logs.flush();
    }
    // Folders of an earlier build, or made by hand, hold names up to the file system's limit.
    QString longName;
    while (longName.size() < 250) {
        longName += QStringLiteral("Wilhelmina <b>");
    }
    longName.truncate(250);
    std::filesystem::rename(folder() + "/ann/Bob", folder() + "/ann/" + longName.toStdString());
    ChatLogsWindow window([this] { return folder(); });
    window.resize(860, 560);
    window.show();
    ASSERT_TRUE(eventually([&] { return window.conversations().size() == 2; }));
    auto* list = child<QTreeWidget>(window, "conversations");
    const auto rowOf = [&](const QString& title) {
        const auto items = list->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        return items.size() == 1 ? items.front() : nullptr;
    };
    QTreeWidgetItem* item = rowOf(longName);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(rowOf(QStringLiteral("Cy")), nullptr);
    const QRect row = list->visualItemRect(item);
    EXPECT_EQ(row.height(), list->visualItemRect(rowOf(QStringLiteral("Cy"))).height());
    EXPECT_LE(row.right(), list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());

    QHelpEvent tip(QEvent::ToolTip, row.center(), list->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(list->viewport(), &tip);
    ASSERT_TRUE(eventually([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), PlainByDefault::shownTip(longName));
    QToolTip::hideText();

    list->setFocus();
    list->setCurrentItem(item);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longName);
    testing::saveLightAndDarkScreenshots(window, "chat-logs-long-name");
}

// A room's day written by the writer with hostile names: each logged line shows on one line of the view,
// its speaker's controls as marks (a NEL as its own, the TAB the file keeps after it as a space) and a long
// name cut, its text whole; a copy of the day is the file.
TEST_F(ChatLogsWindowTest, HostileNamesShowOneLineEachAndCopyAsTheFileHoldsThem) {
    const std::string longName(10'000, 'n');
    const std::vector<std::pair<std::string, std::string>> lines{
        {"Ad\u0085nel", "a name with a next-line"},
        {"Eve\u202E", "reads left to right"},
        {"Grace\u009C is hidden", "still shows"},
        {longName, "comes after the name"},
    };
    {
        FileTranscripts logs(*defaults);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            logs.record(said(lines[i].first, lines[i].second, at(6, 12, static_cast<int>(i))),
                        Transcripts::Room{.me = "ann", .room = "Lobby"});
        }
        logs.flush();
    }
    const std::string dayFile = folder() + "/ann/Rooms/Lobby/2026-03-06.txt";
    std::ifstream file(dayFile, std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(QString::fromStdString(held).contains(QStringLiteral("Ad\u0085\tnel: ")));

    {
        ChatLogsWindow window([this] { return folder(); });
        ASSERT_NO_FATAL_FAILURE(openOnly(window, "Room: Lobby", QStringLiteral("comes after the name")));
        auto* day = child<QPlainTextEdit>(window, "dayText");
        QTextBlock block = day->document()->begin();
        ASSERT_TRUE(block.text().startsWith(QStringLiteral("Velmorin: ")));
        for (const auto& [name, text] : lines) {
            block = block.next();
            ASSERT_TRUE(block.isValid()) << name.substr(0, 20);
            const QString shown = block.text();
            // The speaker stands on the block's first line; only a text too wide for the view wraps.
            EXPECT_GT(block.layout()->lineAt(0).textLength(), shown.indexOf(QStringLiteral(": ")) + 1)
                << shown.left(80).toStdString();
            EXPECT_TRUE(shown.endsWith(QString::fromStdString(": " + text))) << shown.left(80).toStdString();
            EXPECT_LT(shown.size(), 120) << shown.left(80).toStdString();
        }
        EXPECT_TRUE(block.next().text().isEmpty());
        const QString shown = shownText(window);
        EXPECT_TRUE(shown.contains(QStringLiteral("Ad\u21B5 nel: "))) << shown.left(200).toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Grace\uFFFD is hidden: still shows")));
        EXPECT_TRUE(shown.contains(QStringLiteral("\u2026: comes after the name")));

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(day->viewport(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(day->viewport(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(held));
        // A copy of the name cut short gives the whole name as the file holds it.
        QTextCursor cut(block);
        cut.setPosition(block.position() + 11);
        cut.setPosition(block.position() + static_cast<int>(block.text().indexOf(QStringLiteral(": "))),
                        QTextCursor::KeepAnchor);
        EXPECT_EQ(ExactCopy::selection(cut), QString::fromStdString(longName));
        testing::saveLightAndDarkScreenshots(window, "chat-logs-hostile-names");
    }
}

// A speaker cut to the view's width is cut again when the view's font changes (as a look's face does),
// on the line the member was reading, and stays bold.
TEST_F(ChatLogsWindowTest, ANewFontCutsTheSpeakersAgainWhereTheMemberWasReading) {
    const std::string longName(400, 'n');
    {
        FileTranscripts logs(*defaults);
        for (int i = 0; i < 60; ++i) {
            logs.record(said("Cy", "line " + std::to_string(i), at(6, 12, i)),
                        Transcripts::Room{.me = "ann", .room = "Lobby"});
        }
        logs.record(said(longName, "comes after the name", at(6, 13, 0)),
                    Transcripts::Room{.me = "ann", .room = "Lobby"});
        logs.flush();
    }
    ChatLogsWindow window([this] { return folder(); });
    ASSERT_NO_FATAL_FAILURE(openOnly(window, "Room: Lobby", QStringLiteral("comes after the name")));
    auto* day = child<QPlainTextEdit>(window, "dayText");
    const auto shownOfName = [&] {
        const QString last = day->document()->lastBlock().previous().text();
        return last.indexOf(QChar(0x2026)) - last.indexOf(u'n');
    };
    const qsizetype before = shownOfName();
    ASSERT_GT(before, 10);
    day->verticalScrollBar()->setValue(20);
    QFont larger = day->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    day->setFont(larger);
    ASSERT_TRUE(eventually([&] { return shownOfName() < before * 2 / 3; }))
        << before << " then " << shownOfName();
    EXPECT_EQ(day->verticalScrollBar()->value(), 20);
    QTextCursor name(day->document()->lastBlock().previous());
    name.setPosition(name.position() + static_cast<int>(name.block().text().indexOf(u'n')) + 1);
    EXPECT_EQ(QFontInfo(name.charFormat().font()).bold(), true);
}

// A day longer than a page, holding a line far too long, beside a FIFO named like a day: the day shows its
// first page at once with the way to the others below, says what was left out, and the FIFO is no day.
TEST_F(ChatLogsWindowTest, ALongDayShowsAPageAtATime) {
    const std::string dir = folder() + "/ann/Bob";
    std::filesystem::create_directories(dir);
    {
        std::ofstream file(dir + "/2026-03-07.txt", std::ios::binary);
        file << "Velmorin: ann and Bob, Saturday, March 7, 2026\n";
        for (std::size_t i = 1; i < 2 * ChatLogReader::pageLines + 5; ++i) {
            if (i == 3) {
                file << "[09:00:00] Bob: " << std::string(std::size_t{3} << 20, 'x') << "\n";
            }
            file << "[09:00:00] Bob: line " << i << "\n";
        }
    }
    ASSERT_EQ(::mkfifo((dir + "/2026-03-08.txt").c_str(), 0600), 0);

    const QPalette light = QApplication::palette();
    const Look before = LookSource::shared().look();
    for (const bool dark : {false, true}) {
        Look look = before;
        look.isDark = dark;
        LookSource::shared().setLook(look);
        QApplication::setPalette(AppearanceSync::palette(dark, light));
        ChatLogsWindow window([this] { return folder(); });
        window.resize(860, 560);
        window.show();
        ASSERT_TRUE(eventually([&] { return window.conversations().size() == 1; }));
        select(window, "Bob");
        ASSERT_TRUE(eventually([&] { return window.page().pages == 3; }));
        EXPECT_EQ(child<QListView>(window, "days")->model()->rowCount(), 1);
        EXPECT_EQ(child<QLabel>(window, "pageLabel")->text(), "Page 1 of 3");
        EXPECT_EQ(child<QPlainTextEdit>(window, "dayText")->wordWrapMode(),
                  QTextOption::WrapAtWordBoundaryOrAnywhere);
        EXPECT_EQ(child<QLabel>(window, "dayNotes")->text(),
                  "1 line of this day is too long to show and was left out.");
        EXPECT_FALSE(child<QPushButton>(window, "earlier")->isEnabled());
        EXPECT_TRUE(shownText(window).startsWith("Velmorin: ann and Bob, "));
        EXPECT_EQ(shownText(window).count(u'\n'), static_cast<qsizetype>(ChatLogReader::pageLines));

        QTest::mouseClick(child<QPushButton>(window, "later"), Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return window.page().page == 1; }));
        EXPECT_EQ(child<QLabel>(window, "pageLabel")->text(), "Page 2 of 3");
        EXPECT_TRUE(
            shownText(window).startsWith(QString("[09:00:00] Bob: line %1\n").arg(ChatLogReader::pageLines)));
        EXPECT_TRUE(child<QPushButton>(window, "earlier")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(window, "later")->isEnabled());
        testing::saveScreenshots(window, dark ? "chat-logs-pages-dark" : "chat-logs-pages");
    }
    LookSource::shared().setLook(before);
    QApplication::setPalette(light);
}

// A day whose page holds one line of a quarter of a million characters with no space, and one of words:
// the long line is drawn as long as the longest message, as the live log draws it, and copies whole;
// the page still breaks the words' line between words.
TEST_F(ChatLogsWindowTest, APageHoldingALineOfAQuarterMillionCharactersDrawsAMessageOfIt) {
    const std::string dir = folder() + "/ann/Bob";
    std::filesystem::create_directories(dir);
    const std::string line = "[09:00:00] Bob: " + std::string(250'000, 'x');
    std::string words = "[09:00:01] Bob:";
    for (int i = 0; i < 60; ++i) {
        words += " word MIDDLE";
    }
    {
        std::ofstream file(dir + "/2026-03-07.txt", std::ios::binary);
        file << "Velmorin: ann and Bob, Saturday, March 7, 2026\n" << line << "\n" << words << "\n";
    }
    ChatLogsWindow window([this] { return folder(); });
    window.resize(860, 560);
    window.show();
    ASSERT_TRUE(eventually([&] { return window.conversations().size() == 1; }));
    select(window, "Bob");
    ASSERT_TRUE(eventually([&] { return shownText(window).contains(QStringLiteral("word MIDDLE")); }));
    auto* text = child<QPlainTextEdit>(window, "dayText");
    const QTextBlock drawn = text->document()->begin().next();
    EXPECT_EQ(drawn.text(), QString::fromStdString(line.substr(0, 16 + TextLimits::message)) + QChar(0x2026));
    const QTextBlock said = drawn.next();
    const QTextLayout* layout = said.layout();
    ASSERT_GT(layout->lineCount(), 1);
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
        // Each line ends with a whole word and the space after it.
        const QTextLine shown = layout->lineAt(i);
        EXPECT_EQ(said.text().at(shown.textStart() + shown.textLength() - 1), QLatin1Char(' ')) << i;
    }
    text->selectAll();
    text->copy();
    EXPECT_TRUE(QApplication::clipboard()->text().contains("2026\n" + QString::fromStdString(line) + "\n"));
    testing::saveScreenshots(window, "chat-logs-long-line");
}

// A room's, an IM's and a group chat's system lines as the writer logs them, naming hostile names: each
// shows on one line of the view, its words whole and each name in it cut, as the live log shows them,
// and a copy of the day is the file.
TEST_F(ChatLogsWindowTest, SystemLinesShowTheirNamesOnOneLineAndCopyAsTheFileHoldsThem) {
    const std::string longName(10'000, 'n');
    const std::string separated = "Ad\u2028a\u0085b\u000Bc\u009Cd\u000Ce\u2029f";
    const auto outside = [](const std::string& name) { return Sentence::outside(name); };
    const std::vector<std::pair<Sentence, QString>> lines{
        {outside(longName) + " has joined the room", QStringLiteral(" has joined the room")},
        {outside(separated) + " has left the room", QStringLiteral(" has left the room")},
        {outside(longName) + " is now known as " + outside(separated), QStringLiteral(" is now known as ")},
        {outside(separated) + " invited " + outside(longName), QStringLiteral(" invited ")},
        {"This room is now called " + outside(longName) + ".", QStringLiteral("This room is now called ")},
    };
    {
        FileTranscripts logs(*defaults);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ChatLine line = ChatLine::system(lines[i].first);
            line.time = at(6, 12, static_cast<int>(i));
            logs.record(line, Transcripts::Room{.me = "ann", .room = "Lobby"});
        }
        logs.flush();
    }
    std::ifstream file(folder() + "/ann/Rooms/Lobby/2026-03-06.txt", std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    ChatLogsWindow window([this] { return folder(); });
    // Wide enough for each line's words and names on one line of the view.
    window.resize(1400, 600);
    window.show();
    ASSERT_TRUE(eventually([&] { return window.conversations().size() == 1; }));
    select(window, "Room: Lobby");
    ASSERT_TRUE(
        eventually([&] { return shownText(window).contains(QStringLiteral("This room is now called ")); }));
    auto* day = child<QPlainTextEdit>(window, "dayText");
    QTextBlock block = day->document()->begin();
    for (const auto& [line, words] : lines) {
        block = block.next();
        ASSERT_TRUE(block.isValid()) << words.toStdString();
        EXPECT_TRUE(block.text().contains(words)) << block.text().left(80).toStdString();
        EXPECT_LT(block.text().size(), 120) << block.text().left(80).toStdString();
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().left(80).toStdString();
    }
    EXPECT_TRUE(block.next().text().isEmpty());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(day->viewport(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(day->viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(held));
    testing::saveScreenshots(window, "chat-logs-system-lines");
}

// A buddy with a hundred thousand day files (a server's times choose the days): choosing the buddy lists
// them all and opens the latest without the main thread stalling, however many there are. The rows are
// laid out a part at a time, watched at every turn of the event loop, and the latest is scrolled to.
TEST_F(ChatLogsWindowTest, AHundredThousandDaysListWithoutStallingTheWindow) {
    const std::string dir = folder() + "/ann/Bob";
    std::filesystem::create_directories(dir);
    constexpr int dayCount = 100'000;
    const QDate first(1750, 1, 1);
    for (int k = 0; k < dayCount; ++k) {
        const std::string name = dir + "/" + first.addDays(k).toString("yyyy-MM-dd").toStdString() + ".txt";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const std::string latest = first.addDays(dayCount - 1).toString("yyyy-MM-dd").toStdString();
    {
        std::ofstream(dir + "/" + latest + ".txt", std::ios::binary)
            << "Velmorin: ann and Bob, the last day\n";
    }
    ChatLogsWindow window([this] { return folder(); });
    window.resize(860, 560);
    window.show();
    ASSERT_TRUE(eventually([&] { return window.conversations().size() == 1; }));

    auto* days = child<QListView>(window, "days");
    int laidOut = 0;
    int widestTurn = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        // The rows before the first without a place are laid out.
        int low = 0;
        int high = days->model()->rowCount();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (days->visualRect(days->model()->index(middle, 0)).isValid()) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        widestTurn = std::max(widestTurn, low - laidOut);
        laidOut = low;
    });
    turns.start(0);
    MainThreadGaps gaps;
    select(window, "Bob");
    ASSERT_TRUE(eventually([&] { return shownText(window).contains("the last day") && laidOut == dayCount; },
                           60'000));
    QTest::qWait(100);
    gaps.stop();
    turns.stop();

    ASSERT_EQ(days->model()->rowCount(), dayCount);
    EXPECT_EQ(days->currentIndex().row(), dayCount - 1);
    EXPECT_EQ(days->currentIndex().data().toString().toStdString(), latest);
    EXPECT_TRUE(days->viewport()->rect().contains(days->visualRect(days->currentIndex())))
        << "the latest day is out of sight";
    EXPECT_LT(widestTurn, dayCount / 2) << "one turn laid out " << widestTurn << " rows";
    EXPECT_LT(gaps.longest(), 250) << "the window went " << gaps.longest() << " ms without answering";
}

} // namespace
} // namespace velmorin
