// The room windows on real sessions against the loopback server: entering from the directory,
// talking in balloons, moving, walking through a door and following the hand-off, being closed out,
// answering prop offers, blocking, leaving; and the pictures of every window at 1x and 2x.
#include "app/account/report_sheet.hpp"
#include "app/frame/window_registry.hpp"
#include "app/im/chat_log.hpp"
#include "app/im/chat_log_model.hpp"
#include "app/im/chat_log_row.hpp"
#include "app/im/compose_field.hpp"
#include "app/im/rich_field.hpp"
#include "app/rooms/directory_window.hpp"
#include "app/rooms/door_sheet.hpp"
#include "app/rooms/people_column.hpp"
#include "app/rooms/room_settings_sheet.hpp"
#include "app/rooms/room_toolbar.hpp"
#include "app/rooms/room_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/least_size_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/tests/people/people_test_support.hpp"
#include "app/tests/rooms/room_windows_fixture.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

namespace velmorin {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::Member;
using testing::RoomWindowsTest;

const std::string longRoomName = "Bartholomew" + std::string(40, 'x') + "TheUnbrokenName";

TEST_F(RoomWindowsTest, TheDirectoryListsByCategoryAndEntersARoom) {
    auto* host = windows->open("directory");
    auto* directory = host->findChild<DirectoryWindow*>();
    ASSERT_NE(directory, nullptr);
    // Coming on screen asks for the list and the statistics.
    ASSERT_TRUE(eventually([&] { return directory->model().categories().size() == 3; }));
    std::vector<std::string> names;
    for (const auto& category : directory->model().categories()) {
        names.push_back(category.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Games", "Music", "Member Rooms"}));
    EXPECT_TRUE(directory->isEnabled());

    // Two blanks do nothing but empty the field; " Den " joins Den and opens its window.
    directory->nameField().setText("  ");
    QTest::keyClick(&directory->nameField(), Qt::Key_Return);
    EXPECT_TRUE(directory->nameField().text().isEmpty());
    directory->nameField().setText(" Den ");
    QTest::keyClick(&directory->nameField(), Qt::Key_Return);
    QWidget* room = windows->find("room", "den");
    ASSERT_NE(room, nullptr);
    auto* window = room->findChild<RoomWindow*>();
    ASSERT_TRUE(eventually([&] { return page(*window) == "roomPage"; }));
    EXPECT_EQ(room->windowTitle(), QString::fromUtf8("Den \u2014 Games"));
    ASSERT_EQ(sentByAda<client::Join>().size(), 1U);
    EXPECT_EQ(sentByAda<client::Join>()[0].room, "Den");
    // Refresh asks for the list and the statistics again, which now count Ada in the room.
    const std::size_t asked = sentByAda<client::GetStats>().size();
    directory->findChild<QPushButton*>("refreshButton")->click();
    ASSERT_TRUE(eventually([&] { return sentByAda<client::GetStats>().size() == asked + 1; }));
    const auto* counts = directory->findChild<QLabel*>("headerStripSubtitle");
    ASSERT_NE(counts, nullptr);
    EXPECT_TRUE(eventually([&] { return counts->text() == "1 person chatting in 1 room"; }))
        << counts->text().toStdString();

    // Signed off, everything is disabled.
    ada->signOff();
    EXPECT_FALSE(directory->findChild<QLineEdit*>("roomNameField")->isEnabled());
}

// Of the rooms the server puts the member in unasked only the newest are kept: the directory says how
// many went under its list, and nothing while none did.
TEST_F(RoomWindowsTest, TheDirectorySaysHowManyRoomsEnteredUnaskedWereLetGo) {
    auto* directory = windows->open("directory")->findChild<DirectoryWindow*>();
    ASSERT_NE(directory, nullptr);
    auto* note = directory->findChild<QLabel*>(QStringLiteral("roomsLetGo"));
    ASSERT_NE(note, nullptr);
    const auto unasked = [&](std::size_t from, std::size_t count) {
        for (std::size_t n = from; n < from + count; ++n) {
            server.send("Ada", server::RoomState{.room = RoomInfo{.name = "Unasked " + std::to_string(n)}});
        }
    };
    unasked(0, Rooms::keptUnaskedRooms);
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().size() == Rooms::keptUnaskedRooms; }));
    EXPECT_FALSE(note->isVisibleTo(directory));

    unasked(Rooms::keptUnaskedRooms, 3);
    ASSERT_TRUE(eventually([&] { return note->isVisibleTo(directory); }));
    EXPECT_EQ(PlainByDefault::sentText(*note).text, QStringLiteral("and 3 more rooms were let go"));
    unasked(Rooms::keptUnaskedRooms + 3, 1);
    EXPECT_TRUE(eventually([&] {
        return PlainByDefault::sentText(*note).text == QStringLiteral("and 4 more rooms were let go");
    }));
}

// What a change of one listed room costs the directory, counted by its model's announcements: the
// room's row alone is updated (or moved, renamed), whatever the list holds, and the selected room, the
// scroll position and the keys stay where they were.
TEST_F(RoomWindowsTest, ARoomsChangeTouchesOnlyItsRowOfTheDirectory) {
    const auto named = [](int n) {
        return "Lounge " + std::string(n < 100 ? "0" : "") + (n < 10 ? "0" : "") + std::to_string(n);
    };
    constexpr int listed = 300;
    for (int n = 0; n < listed; ++n) {
        server.addRoom(named(n), "Lounges", "quiet");
    }
    auto* directory = windows->open("directory")->findChild<DirectoryWindow*>();
    ASSERT_NE(directory, nullptr);
    DirectoryModel& model = directory->model();
    const auto lounges = [&] {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.categories()[static_cast<std::size_t>(row)].name == "Lounges") {
                return model.index(row, 0);
            }
        }
        return QModelIndex();
    };
    ASSERT_TRUE(eventually([&] { return model.rowCount(lounges()) == listed; }));
    const QModelIndex games = lounges();
    QTreeView& view = directory->list();
    // Chosen as a member does: a click on the first lounge, then to the end and back up ten.
    view.scrollTo(model.index(0, 0, games));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(model.index(0, 0, games)).center());
    QTest::keyClick(&view, Qt::Key_End);
    for (int up = 0; up < 10; ++up) {
        QTest::keyClick(&view, Qt::Key_Up);
    }
    ASSERT_EQ(OutsideText::bytes(model.room(view.currentIndex())->name), named(listed - 11));
    const int scrolled = view.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy updated(&model, &QAbstractItemModel::dataChanged);
    constexpr int changes = 40;
    for (int n = 0; n < changes; ++n) {
        server.send("Ada", server::RoomChanged{.room = RoomInfo{.name = named(n),
                                                                .topic = "busy " + std::to_string(n),
                                                                .locked = n % 2 == 0}});
    }
    ASSERT_TRUE(eventually([&] { return updated.size() == changes; }));
    for (const QList<QVariant>& change : updated) {
        EXPECT_EQ(change.at(0).toModelIndex(), change.at(1).toModelIndex());
    }
    EXPECT_EQ(OutsideText::bytes(model.room(model.index(changes - 1, 0, games))->topic), "busy 39");
    EXPECT_TRUE(model.room(model.index(0, 0, games))->locked.value_or(false));

    // Renamed past the others, a room's row moves to its place by name; the rest keep theirs.
    server.send("Ada", server::RoomRenamed{.from = named(3), .to = "Lounge 999"});
    ASSERT_TRUE(eventually([&] { return moved.size() == 1; }));
    EXPECT_EQ(OutsideText::bytes(model.room(model.index(listed - 1, 0, games))->name), "Lounge 999");
    EXPECT_EQ(OutsideText::bytes(model.room(model.index(3, 0, games))->name), named(4));
    EXPECT_EQ(resets.size() + layouts.size() + inserted.size() + removed.size(), 0);
    EXPECT_EQ(OutsideText::bytes(model.room(view.currentIndex())->name), named(listed - 11));
    EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(QApplication::focusWidget(), &view);
}

// A 10,000-character category, room name or topic makes a row a few lines tall, not taller than the
// window, and the list still holds what was sent.
TEST_F(RoomWindowsTest, TheDirectoryCutsLongNamesToAFewLinesOfARow) {
    auto* host = windows->open("directory");
    auto* directory = host->findChild<DirectoryWindow*>();
    ASSERT_NE(directory, nullptr);
    ASSERT_TRUE(eventually([&] { return directory->model().categories().size() == 3; }));
    const std::string word(10000, 'w');
    std::string sentence;
    for (int at = 0; at < 2000; ++at) {
        sentence += "word ";
    }
    for (const std::string& text : {word, sentence}) {
        directory->model().setCategories(
            {{.name = text, .rooms = {RoomInfo{.name = text, .topic = text, .owner = text}}}});
        auto* list = directory->findChild<QTreeView*>();
        ASSERT_NE(list, nullptr);
        const QModelIndex category = directory->model().index(0, 0);
        const QModelIndex room = directory->model().index(0, 0, category);
        EXPECT_EQ(room.data().toString().toStdString(), text);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.widget = list;
        for (const QModelIndex& index : {category, room}) {
            EXPECT_LT(list->itemDelegate()->sizeHint(option, index).height(), 160);
        }
    }
}

// A row's topic and owner are each cut on their own: however long either, the row still says whose room
// it is.
TEST_F(RoomWindowsTest, ADirectoryRowSaysWhoseRoomItIsWhateverTheTopicAndOwner) {
    auto* host = windows->open("directory");
    auto* directory = host->findChild<DirectoryWindow*>();
    ASSERT_NE(directory, nullptr);
    ASSERT_TRUE(eventually([&] { return directory->model().categories().size() == 3; }));
    std::string topic;
    for (int at = 0; at < 20000; ++at) {
        topic += "word ";
    }
    const std::vector<RoomInfo> rooms{
        RoomInfo{.name = "Amp", .topic = topic, .owner = "ampowner"},
        RoomInfo{.name = "Oh", .topic = "Chess", .owner = "\u2067" + std::string(10000, 'O')},
        RoomInfo{.name = "Both", .topic = std::string(10000, 'W'), .owner = std::string(10000, 'M')}};
    directory->model().setCategories({{.name = "Games", .rooms = rooms}});
    auto* list = directory->findChild<QTreeView*>();
    ASSERT_NE(list, nullptr);
    list->expandAll();
    for (int row = 0; row < static_cast<int>(rooms.size()); ++row) {
        SCOPED_TRACE(OutsideText::bytes(rooms[static_cast<std::size_t>(row)].name));
        const QModelIndex index = directory->model().index(row, 0, directory->model().index(0, 0));
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.widget = list;
        option.rect = QRect(QPoint(0, 0), list->itemDelegate()->sizeHint(option, index));
        testing::DrawnText drawn(option.rect.size());
        {
            QPainter painter(&drawn);
            list->itemDelegate()->paint(&painter, option, index);
        }
        QString text;
        for (const testing::DrawnText::Run& run : drawn.runs()) {
            text += run.text;
        }
        EXPECT_TRUE(text.contains(QStringLiteral("'s room"))) << text.toStdString().substr(0, 200);
        EXPECT_TRUE(text.contains(QChar(0x00B7))) << text.toStdString().substr(0, 200);
    }
}

TEST_F(RoomWindowsTest, TalkingInBalloonsThatExpireAtTheFirstTickOfTheirEighthSecond) {
    auto window = enter("Den");
    ASSERT_EQ(page(*window), "roomPage");
    grace->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 2; }));

    window->compose().setDraft("!hello all", {});
    window->say();
    EXPECT_TRUE(window->compose().draft().empty());
    ASSERT_TRUE(eventually([&] { return window->scene().balloonOf("Ada").text == "hello all"; }));
    // Ages count from the balloon's arrival.
    now = ada->rooms().rooms().at("den").balloons.at("ada").at;
    EXPECT_EQ(window->scene().balloonOf("ada").kind, Balloon::Kind::shout);
    const std::vector<ChatLine>& shown = window->log().model().lines();
    EXPECT_EQ(shown.back().text, "hello all");

    grace->rooms().say("Den", "^note to self", std::nullopt);
    ASSERT_TRUE(eventually([&] { return window->scene().balloonOf("Grace").kind == Balloon::Kind::sticky; }));

    // An empty draft sends nothing; one space is sent as it is.
    const std::size_t said = sentByAda<client::Say>().size();
    window->compose().setDraft("", {});
    window->say();
    window->compose().setDraft(" ", {});
    window->say();
    ASSERT_TRUE(eventually([&] { return sentByAda<client::Say>().size() == said + 1; }));
    EXPECT_EQ(sentByAda<client::Say>().back().text, " ");

    // 7.9 s old at a tick: still up. The first tick at 8 s or more takes it down; the note stays.
    now += 7900ms;
    ada.timers.advance(1s);
    EXPECT_TRUE(window->scene().balloonOf("Ada").text);
    now += 100ms;
    ada.timers.advance(1s);
    EXPECT_FALSE(window->scene().balloonOf("Ada").text);
    EXPECT_TRUE(window->scene().balloonOf("Grace").text);
}

// A draft of several lines typed into a window at its least size: the conversation pane's least height
// grows with the field, so the field stays whole inside the window with every line shown. A pane held
// to a number cut the draft's second line in half.
TEST_F(RoomWindowsTest, AtItsLeastSizeTheWindowHoldsEveryLineOfTheDraft) {
    auto window = enter("Den");
    ASSERT_EQ(page(*window), "roomPage");
    testing::atLeastSize(*window);
    auto* field = window->compose().findChild<RichField*>();
    auto* view = field->findChild<QTextEdit*>();
    ASSERT_NE(view, nullptr);
    const int oneLine = field->height();
    QTest::keyClicks(view,
                     QStringLiteral("A draft long enough for a few lines of the window at its least size, "
                                    "with some words to spare and then some more words after those, "
                                    "and a few more still"));
    ASSERT_TRUE(eventually([&] {
        testing::atLeastSize(*window);
        return field->height() > oneLine &&
               view->document()->size().height() <= view->viewport()->height() + 1;
    })) << "the draft's lines";
    const QRect inWindow(field->mapTo(window.get(), QPoint(0, 0)), field->size());
    EXPECT_TRUE(window->rect().contains(inWindow))
        << inWindow.bottom() << " in a window " << window->height() << " high";
}

TEST_F(RoomWindowsTest, AClickAsksToMoveAndTheAvatarMovesWhenTheServerSaysSo) {
    auto window = enter("Den");
    SceneView& scene = window->scene();
    ASSERT_TRUE(eventually([&] { return scene.width() > 0; }));
    const QPointF before = scene.drawnPoint("Ada");
    QTest::mouseClick(&scene, Qt::LeftButton, {}, QPoint(scene.width() / 4, scene.height() / 4));
    ASSERT_TRUE(eventually([&] { return sentByAda<client::Move>().size() == 1; }));
    const client::Move move = sentByAda<client::Move>()[0];
    EXPECT_EQ(move.room, "Den");
    EXPECT_NEAR(move.x, 0.25, 0.01);
    EXPECT_NEAR(move.y, 0.25, 0.01);
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().at("den").occupants.at("ada").x == move.x; }));
    // It glides there in 0.35 s.
    ASSERT_TRUE(eventually([&] { return scene.drawnPoint("Ada") != before; }));
    ASSERT_TRUE(
        eventually([&] { return std::abs(scene.drawnPoint("Ada").x() - scene.width() * move.x) < 0.5; }));

    // While doors are edited a click moves no one, and a drag draws a door.
    window->setEditingDoors(true);
    QTest::mouseClick(&scene, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(&scene, Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseMove(&scene, QPoint(60, 50));
    QTest::mouseMove(&scene, QPoint(40, 20));
    ASSERT_TRUE(scene.drawing());
    QTest::mouseRelease(&scene, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_FALSE(scene.drawing());
    ASSERT_NE(window->sheet(), nullptr);
    EXPECT_EQ(window->sheet()->objectName(), "doorSheet");
    QTest::qWait(50);
    EXPECT_EQ(sentByAda<client::Move>().size(), 1U);
}

TEST_F(RoomWindowsTest, WalkingThroughADoorHandsTheWindowOver) {
    ASSERT_NO_FATAL_FAILURE(walkFromTheDenToTheGarden());
    auto* garden = windows->find("room", "garden")->findChild<RoomWindow*>();
    ASSERT_TRUE(eventually([&] { return page(*garden) == "roomPage"; }));
    EXPECT_TRUE(sentByAda<client::Move>().empty());
    EXPECT_EQ(sentByAda<client::Walk>().at(0).door, "door7");
}

TEST_F(RoomWindowsTest, ARoomRenamedToANameAnotherWindowWaitsForStaysInItsWindowWithItsDraft) {
    QPointer<QWidget> den = windows->open("room", "den");
    ada->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return page(*den->findChild<RoomWindow*>()) == "roomPage"; }));
    den->findChild<RoomWindow*>()->compose().setDraft("half a line", {});
    // A window waiting to enter a room of that name, which Ada is not in.
    QPointer<QWidget> waiting = windows->open("room", "parlour");
    auto* parlour = waiting->findChild<RoomWindow*>();
    ASSERT_EQ(page(*parlour), "enteringPage");

    server.send("Ada", server::RoomRenamed{.from = "Den", .to = "Parlour"});
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().contains("parlour"); }));
    QTest::qWait(50);
    // The den's window is the room's under its new name, with its draft; the waiting one gave the
    // name up and stays, found under no name, no longer waiting for a room.
    ASSERT_FALSE(den.isNull());
    EXPECT_TRUE(den->isVisible());
    auto* renamed = den->findChild<RoomWindow*>();
    EXPECT_EQ(windows->find("room", "parlour"), den);
    EXPECT_EQ(windows->find("room", "den"), nullptr);
    EXPECT_EQ(renamed->roomKey(), "parlour");
    EXPECT_EQ(page(*renamed), "roomPage");
    EXPECT_EQ(renamed->compose().draft(), "half a line");
    ASSERT_FALSE(waiting.isNull());
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(page(*parlour), "closedPage");
}

TEST_F(RoomWindowsTest, GoingBackIntoARoomLeftByADoorOpensItsWindow) {
    ASSERT_NO_FATAL_FAILURE(walkFromTheDenToTheGarden());

    // Back into the den by name, from the directory.
    auto* directory = windows->open("directory")->findChild<DirectoryWindow*>();
    QTest::keyClicks(&directory->nameField(), "Den");
    QTest::keyClick(&directory->nameField(), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().contains("den"); }));
    QPointer<QWidget> back = windows->find("room", "den");
    ASSERT_FALSE(back.isNull());
    QTest::qWait(50);
    ASSERT_FALSE(back.isNull());
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(page(*back->findChild<RoomWindow*>()), "roomPage");
    // The garden's window stays where it was.
    EXPECT_NE(windows->find("room", "garden"), nullptr);
}

// A name typed for a room that isn't there, however long, opens a window that says so in the server's words,
// titled with the name.
TEST_F(RoomWindowsTest, ANameTypedForNoRoomSaysThereIsNone) {
    auto* directory = windows->open("directory")->findChild<DirectoryWindow*>();
    const std::string typed = "Nowhere" + std::string(157, 'q');
    QTest::keyClicks(&directory->nameField(), QString::fromStdString(typed));
    QTest::keyClick(&directory->nameField(), Qt::Key_Return);
    QPointer<QWidget> opened;
    ASSERT_TRUE(eventually([&] {
        opened = windows->find("room", unicode::lowercased(typed));
        return !opened.isNull() && page(*opened->findChild<RoomWindow*>()) == "closedPage";
    }));
    EXPECT_EQ(opened->findChild<RoomWindow*>()->closedReason(), "There's no room by that name.");
    EXPECT_FALSE(ada->rooms().rooms().contains(unicode::lowercased(typed)));
    // Not a room left, and titled as typed, so two such windows can be told apart.
    EXPECT_EQ(opened->findChild<QLabel*>(QStringLiteral("closedTitle"))->text(), "Couldn't Enter the Room");
    EXPECT_TRUE(opened->windowTitle().startsWith(QStringLiteral("Nowhereqqq")))
        << opened->windowTitle().toStdString();
}

TEST_F(RoomWindowsTest, AfterSigningOffAndOnAnOpenRoomWindowSaysTheRoomWasLeft) {
    auto window = enter("Den");
    ASSERT_EQ(page(*window), "roomPage");
    ada->signOff();
    ASSERT_TRUE(eventually([&] { return page(*window) == "closedPage"; }));
    signOn(ada, "Ada", "lovelace");
    QTest::qWait(50);
    EXPECT_EQ(page(*window), "closedPage");
    EXPECT_EQ(window->closedReason(), "You were signed off.");
    // Entering again shows the room in the same window.
    ada->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return page(*window) == "roomPage"; }));
}

// Words typed in the room outlive the connection: while reconnecting they wait (a room's message would
// be dropped on the way), after a sign-off they stay in sight on the page that says the room was left,
// still the member's to edit, and once back in the room they go with Return.
TEST_F(RoomWindowsTest, ADraftWaitsThroughAReconnectAndASignOffAndGoesOnceBackInTheRoom) {
    auto window = enter("Den");
    ASSERT_TRUE(eventually([&] { return page(*window) == "roomPage"; }));
    ComposeField& compose = window->compose();
    auto* send = window->findChild<QPushButton*>("sendButton");
    QLabel& why = compose.refusalLine();
    testing::typeInto(*window, std::string_view("half a thought"));
    ASSERT_EQ(compose.draft(), "half a thought");
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(why.isVisible());
    const auto returnKey = [&] { QTest::keyClick(window->windowHandle(), Qt::Key_Return); };

    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::reconnecting; }));
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(why.isVisible());
    EXPECT_EQ(why.text(), "Not connected. Reconnecting, try again in a moment.");
    returnKey();
    EXPECT_EQ(compose.draft(), "half a thought") << "Return while reconnecting keeps the words";
    ada.timers.advance(3s);
    ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOn; }));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(why.isVisible());

    ada->signOff();
    ASSERT_TRUE(eventually([&] { return page(*window) == "closedPage"; }));
    ASSERT_TRUE(eventually([&] { return compose.isVisible(); })) << "the draft is out of sight";
    EXPECT_TRUE(window->findChild<QWidget*>("closedPage")->isAncestorOf(&compose));
    EXPECT_EQ(compose.draft(), "half a thought");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(why.text(), "You're signed off. Sign on again to send.");
    testing::typeInto(*window, std::string_view(", and more"));
    returnKey();
    EXPECT_EQ(compose.draft(), "half a thought, and more");

    signOn(ada, "Ada", "lovelace");
    EXPECT_EQ(page(*window), "closedPage");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(why.text(), "Go back into the room to send this.");
    const std::size_t said = sentByAda<client::Say>().size();
    ada->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return page(*window) == "roomPage"; }));
    ASSERT_TRUE(eventually([&] { return compose.isVisible(); }));
    EXPECT_TRUE(window->findChild<QWidget*>("roomPage")->isAncestorOf(&compose));
    EXPECT_TRUE(send->isEnabled());
    returnKey();
    // Heard back from the room, on the connection of the new sign-on.
    ASSERT_TRUE(eventually([&] {
        const std::vector<ChatLine>& log = ada->rooms().rooms().at("den").log;
        return !log.empty() && log.back().text == "half a thought, and more";
    }));
    EXPECT_TRUE(compose.draft().empty());
    EXPECT_EQ(sentByAda<client::Say>().size(), said) << "nothing went while the words waited";
}

TEST_F(RoomWindowsTest, TheToolbarShowsItsOwnerAndOverflowLabelsWhole) {
    server.room("Garden")->info.owner = "Grace";
    server.room("Garden")->info.overflowOf = "Attic";
    auto window = enter("Garden");
    ASSERT_TRUE(eventually([&] { return page(*window) == "roomPage"; }));
    for (const char* name : {"ownerLabel", "overflowLabel"}) {
        SCOPED_TRACE(name);
        const auto* label = window->toolbar().findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    EXPECT_EQ(window->toolbar().findChild<QLabel*>("ownerLabel")->text(), "Grace's room");
    EXPECT_EQ(window->toolbar().findChild<QLabel*>("overflowLabel")->text(), "Overflow room: Attic was full");

    // A name too long for the strip is cut on its own: the app's words after it still show.
    RoomInfo info = ada->rooms().rooms().at("garden").info;
    info.owner = "\u2067" + std::string(10000, 'O');
    info.overflowOf = std::string(10000, 'A');
    window->toolbar().showRoom(info, false, false);
    for (const auto& [name, words] :
         {std::pair{"ownerLabel", "'s room"}, std::pair{"overflowLabel", " was full"}}) {
        SCOPED_TRACE(name);
        auto* label = window->toolbar().findChild<QLabel*>(name);
        testing::DrawnText drawn(label->size());
        label->render(&drawn);
        QString text;
        for (const testing::DrawnText::Run& run : drawn.runs()) {
            text += run.text;
        }
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(words))) << text.toStdString().substr(0, 120);
    }
}

// The lightest opaque pixel of a symbol, 0 to 255.
int lightest(const QImage& symbol) {
    int most = 0;
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            const QColor pixel = symbol.pixelColor(x, y);
            if (pixel.alpha() > 128) {
                most = std::max(most, pixel.lightness());
            }
        }
    }
    return most;
}

TEST_F(RoomWindowsTest, TheToolbarsSymbolsFollowDarkModeSwitchedOnWhileTheWindowIsOpen) {
    server.room("Garden")->info.owner = "Grace";
    server.room("Garden")->info.overflowOf = "Attic";
    auto window = enter("Garden");
    ASSERT_TRUE(eventually([&] { return page(*window) == "roomPage"; }));
    const QPalette light = QApplication::palette();
    QApplication::setPalette(testing::darkPalette());
    QTest::qWait(20);
    for (const QToolButton* control :
         {&window->toolbar().textOnlyButton(), &window->toolbar().propsButton()}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_GT(lightest(control->icon().pixmap(16).toImage()), 160);
    }
    EXPECT_GT(lightest(window->toolbar().findChild<QLabel*>("ownerIcon")->pixmap().toImage()), 100);
    QApplication::setPalette(light);
    QTest::qWait(20);
    EXPECT_LT(lightest(window->toolbar().textOnlyButton().icon().pixmap(16).toImage()), 100);

    // The strip with its owner label, light and dark.
    testing::saveLightAndDark(
        [&] {
            auto toolbar = std::make_unique<RoomToolbar>(RoomToolbar::Actions{});
            toolbar->showRoom(ada->rooms().rooms().at("garden").info, false, false);
            toolbar->resize(680, toolbar->sizeHint().height());
            return toolbar;
        },
        QStringLiteral("room-toolbar"));
}

TEST_F(RoomWindowsTest, AVeryLongLineIsShownCutToTheLongestMessageAndCopiedWhole) {
    auto window = enter("Den");
    grace->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 2; }));
    std::string line;
    while (line.size() < 200000) {
        line += "word ";
    }
    grace->rooms().say("Den", line, std::nullopt);
    ASSERT_TRUE(eventually([&] { return window->scene().balloonOf("Grace").text.has_value(); }));
    window->grab();
    EXPECT_EQ(*window->scene().balloonOf("Grace").text, line.substr(0, 4000));
    // The session keeps what was said whole, and so does the log: only its row is drawn cut.
    EXPECT_EQ(ada->rooms().rooms().at("den").log.back().text, line);
    ChatLog& log = window->log();
    ASSERT_TRUE(
        eventually([&] { return !log.model().lines().empty() && log.model().lines().back().text == line; }));
    ASSERT_TRUE(eventually([&] { return !log.isGliding(); }));
    const int row = log.model().rowCount() - 1;
    log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum());
    log.viewport()->repaint();
    // The row is taller than the log: a point on the part of it in view.
    const QPoint inView(log.rowRect(row).left(), std::max(log.rowRect(row).top(), 0));
    QTest::mouseMove(log.viewport(), inView + QPoint(28, 4));
    QTest::mouseMove(log.viewport(), inView + QPoint(20, 6));
    QTextEdit* editor = log.rowEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_LT(editor->document()->characterCount(), 4100);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(editor->viewport(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor->viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Grace: " + line);
}

// A flood trims the room's oldest lines: the window shows the rows kept, newest last, and goes on
// appending after the trim.
TEST_F(RoomWindowsTest, AfterAFloodTheLogShowsTheNewestLinesKept) {
    auto window = enter("Den");
    constexpr std::size_t sent = KeptLines::keptLines + KeptLines::trimmedLines + 10;
    for (std::size_t i = 0; i < sent; ++i) {
        server.send("Ada", server::Said{.room = "Den", .from = "Grace", .text = "line " + std::to_string(i)});
    }
    const ChatLogModel& shown = window->log().model();
    ASSERT_TRUE(eventually([&] {
        return !shown.lines().empty() && shown.lines().back().text == "line " + std::to_string(sent - 1);
    }));
    const std::vector<ChatLine>& kept = ada->rooms().rooms().at("den").log;
    ASSERT_LT(kept.size(), KeptLines::keptLines + KeptLines::trimmedLines);
    ASSERT_EQ(shown.lines().size(), kept.size());
    for (std::size_t row = 0; row < kept.size(); ++row) {
        ASSERT_EQ(shown.lines()[row].text, kept[row].text) << row;
    }
    EXPECT_EQ(shown.lines().front().text, "line " + std::to_string(sent - kept.size()));
}

// Another room's news passes a room window by: the changes of a room the server put the member in
// unasked and the closures of rooms never held read neither the window's room nor its people again,
// while its own room's change and closure still show.
TEST_F(RoomWindowsTest, OtherRoomsNewsLeavesTheWindowAlone) {
    auto window = enter("Den");
    server.send("Ada", server::RoomState{.room = RoomInfo{.name = "Elsewhere"}});
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().contains("elsewhere"); }));
    auto* people = window->findChild<PeopleColumn*>();
    ASSERT_NE(people, nullptr);
    QSignalSpy peopleReset(people->list().model(), &QAbstractItemModel::modelReset);
    constexpr int news = 200;
    for (int n = 0; n < news; ++n) {
        server.send("Ada",
                    server::RoomChanged{.room = RoomInfo{.name = "Elsewhere", .topic = std::to_string(n)}});
        server.send("Ada", server::RoomClosed{.room = "Never " + std::to_string(n), .reason = "gone"});
    }
    ASSERT_TRUE(
        eventually([&] { return ada->rooms().roomClosed().contains("never " + std::to_string(news - 1)); }));
    EXPECT_EQ(peopleReset.count(), 0);
    EXPECT_EQ(page(*window), "roomPage");

    server.send("Ada", server::RoomChanged{.room = RoomInfo{.name = "Den", .category = "Music"}});
    EXPECT_TRUE(eventually([&] { return window->windowTitle() == QString::fromUtf8("Den \u2014 Music"); }))
        << window->windowTitle().toStdString();
    server.send("Ada", server::RoomClosed{.room = "Den", .reason = "The owner closed it."});
    EXPECT_TRUE(eventually([&] { return page(*window) == "closedPage"; }));
}

// A line the client writes about a member keeps its own words whatever the member's name, and a rename
// shows in the log as the people and the scene change, not when the next line arrives.
TEST_F(RoomWindowsTest, ASystemLineAboutALongNameShowsItsWordsAndARenameShowsAtOnce) {
    auto window = enter("Den");
    const std::string joiner = std::string(10000, 'Q') + "QEND";
    server.send("Ada", server::Entered{.room = "Den", .occupant = {.name = joiner, .avatar = "\U0001F642"}});
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 2; }));
    const auto lastRow = [&] {
        return window->log()
            .rowFor(window->log().model().rowCount() - 1)
            .document->toPlainText()
            .toStdString();
    };
    ASSERT_TRUE(eventually([&] { return lastRow().ends_with(" has joined the room"); }))
        << lastRow().substr(0, 40);
    EXPECT_EQ(window->log().model().lines().back().text, joiner + " has joined the room");

    server.send("Ada", server::Renamed{.number = 5555, .from = joiner, .to = "NEWNAME_X"});
    ASSERT_TRUE(eventually([&] {
        const std::vector<std::string> names = window->people().names();
        return std::find(names.begin(), names.end(), "NEWNAME_X") != names.end();
    }));
    EXPECT_TRUE(lastRow().ends_with(" is now known as NEWNAME_X")) << lastRow().substr(0, 40);
    EXPECT_EQ(window->log().model().lines().back().text, joiner + " is now known as NEWNAME_X");
}

TEST_F(RoomWindowsTest, OverflowAndClosingOut) {
    server.room("Attic")->overflowTo = "Garden";
    QWidget* host = windows->open("room", "attic");
    auto* attic = host->findChild<RoomWindow*>();
    EXPECT_EQ(page(*attic), "enteringPage");
    QPointer<QWidget> watched = host;
    ada->rooms().join("Attic");
    ASSERT_TRUE(eventually([&] { return windows->find("room", "garden") != nullptr; }));
    ASSERT_TRUE(eventually([&] { return watched.isNull() || !watched->isVisible(); }));

    auto window = enter("Den");
    server.putOut("Den", "Ada", "You were removed from Den.");
    ASSERT_TRUE(eventually([&] { return page(*window) == "closedPage"; }));
    EXPECT_EQ(window->closedReason(), "You were removed from Den.");
    // Entering again shows the room in the same window.
    ada->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return page(*window) == "roomPage"; }));
}

TEST_F(RoomWindowsTest, PropOffersAreAskedInTheirRoomsWindow) {
    auto window = enter("Den");
    grace->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 2; }));
    grace->rooms().offerProp("\U0001F3A9", std::nullopt, "Ada", "Den");
    ASSERT_TRUE(
        eventually([&] { return window->offerAlert() != nullptr && window->offerAlert()->isVisible(); }));
    EXPECT_EQ(window->offerAlert()->text(), QString::fromUtf8("Grace offered you \U0001F3A9"));
    window->offerAlert()->findChild<QPushButton*>("acceptOfferButton")->click();
    ASSERT_TRUE(eventually([&] { return ada->rooms().myProps().size() == 1; }));
    EXPECT_EQ(ada->rooms().myProps()[0].emoji, "\U0001F3A9");
    ASSERT_TRUE(eventually([&] { return !sentByAda<client::SetProps>().empty(); }));

    grace->rooms().offerProp("\U0001F438", "m9", "Ada", "Den");
    ASSERT_TRUE(
        eventually([&] { return window->offerAlert() != nullptr && window->offerAlert()->isVisible(); }));
    EXPECT_EQ(window->offerAlert()->findChild<QPushButton*>("acceptOfferButton")->text(), "Keep and Wear It");
    window->offerAlert()->findChild<QPushButton*>("declineOfferButton")->click();
    ASSERT_TRUE(eventually([&] { return ada->rooms().propOffers().empty(); }));
    EXPECT_TRUE(sentByAda<client::AcceptProp>().empty());
}

TEST_F(RoomWindowsTest, ABlockedMemberIsDimmedUnheardAndUnseen) {
    auto window = enter("Den");
    grace->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 2; }));
    EXPECT_EQ(window->people().names(), (std::vector<std::string>{"Ada", "Grace"}));
    QMenu* menu = window->people().menuFor(1, window.get());
    QAction* block = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == "Block") {
            block = action;
        }
    }
    ASSERT_NE(block, nullptr);
    block->trigger();
    ASSERT_TRUE(eventually([&] { return ada->buddyList().isBlocked("Grace"); }));
    EXPECT_TRUE(window->people().isDimmed(1));
    EXPECT_EQ(window->people().list().model()->index(1, 0).data(Qt::ToolTipRole).toString(),
              "Blocked: you won't see what they say");

    grace->rooms().say("Den", "can you hear me", std::nullopt);
    ASSERT_TRUE(
        eventually([&] { return ada->rooms().rooms().at("den").log.back().text == "can you hear me"; }));
    QTest::qWait(20);
    EXPECT_FALSE(window->scene().balloonOf("Grace").text);
    for (const ChatLine& line : window->log().model().lines()) {
        EXPECT_NE(line.text, "can you hear me");
    }
    // The session keeps the line as evidence, and a report from her row offers it.
    EXPECT_EQ(ada->rooms().roomEvidence("Den", 20).back().text, "can you hear me");
    QMenu* again = window->people().menuFor(1, window.get());
    for (QAction* action : again->actions()) {
        if (action->text().startsWith("Report")) {
            action->trigger();
        }
    }
    auto* sheet = window->findChild<ReportSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->target().name, "Grace");
    EXPECT_EQ(sheet->target().evidence.back().text, "can you hear me");
    sheet->close();

    // Her own row offers only Get Info and Add Buddy.
    QMenu* own = window->people().menuFor(0, window.get());
    QStringList titles;
    for (QAction* action : own->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"Get Info", "Add Buddy"}));
}

TEST_F(RoomWindowsTest, LeaveRoomLeavesAndCloses) {
    QWidget* host = windows->open("room", "den");
    ada->rooms().join("Den");
    auto* window = host->findChild<RoomWindow*>();
    ASSERT_TRUE(eventually([&] { return page(*window) == "roomPage"; }));
    QPointer<QWidget> watched = host;
    window->findChild<QPushButton*>("leaveRoomButton")->click();
    ASSERT_TRUE(eventually([&] { return sentByAda<client::Leave>().size() == 1; }));
    EXPECT_FALSE(ada->rooms().rooms().contains("den"));
    ASSERT_TRUE(eventually([&] { return watched.isNull() || !watched->isVisible(); }));
}

TEST_F(RoomWindowsTest, TextOnlyHidesTheSceneForTheRoomAndItsOverflows) {
    auto window = enter("Den");
    ada.defaults->set("rooms.textOnly", "lobby");
    QWidget* top = window->toolbar().parentWidget();
    window->toolbar().textOnlyButton().click();
    EXPECT_EQ(ada.defaults->string("rooms.textOnly"), "den\nlobby");
    EXPECT_FALSE(window->scene().isVisible());
    EXPECT_FALSE(window->toolbar().propsButton().isVisible());
    // The top is the toolbar alone; the conversation takes the rest.
    EXPECT_TRUE(eventually([&] { return top->height() == window->toolbar().height(); })) << top->height();
    testing::saveScreenshots(*window, QStringLiteral("room-window-text-only"));
    window->toolbar().textOnlyButton().click();
    EXPECT_EQ(ada.defaults->string("rooms.textOnly"), "lobby");
    EXPECT_TRUE(window->scene().isVisible());
    EXPECT_TRUE(eventually([&] { return window->scene().height() >= 240; })) << window->scene().height();
}

// Every window at 1x and 2x, long unbroken names included.
TEST_F(RoomWindowsTest, Pictures) {
    server.addAccount(longRoomName, "pw").profile = Profile{.newMember = true};
    server.addRoom(longRoomName + "Room", "Games", "A room whose name never breaks").info.owner =
        longRoomName;
    Member third;
    signOn(third, longRoomName, "pw");
    auto window = enter("Den");
    grace->rooms().join("Den");
    third->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 3; }));
    grace->rooms().move("Den", 0.25, 0.7);
    third->rooms().move("Den", 0.6, 0.75);
    grace->rooms().setProps({Prop{.emoji = "\U0001F3A9", .x = 0, .y = -0.85}});
    grace->rooms().say("Den", ":what shall we play", std::nullopt);
    third->rooms().say("Den", "/me waves hello", std::nullopt);
    window->compose().setDraft("!hi everyone", {});
    window->say();
    ASSERT_TRUE(eventually([&] {
        return window->scene().balloonOf(longRoomName).text && window->scene().balloonOf("Ada").text;
    }));
    QTest::qWait(400);
    testing::saveScreenshots(*window, QStringLiteral("room-window"));

    // An offer from the long-named member wraps inside its alert.
    third->rooms().offerProp("\U0001F451", std::nullopt, "Ada", "Den");
    ASSERT_TRUE(
        eventually([&] { return window->offerAlert() != nullptr && window->offerAlert()->isVisible(); }));
    EXPECT_LT(window->offerAlert()->width(), 600);
    testing::saveScreenshots(*window->offerAlert(), QStringLiteral("room-prop-offer-long-name"));
    window->offerAlert()->findChild<QPushButton*>("declineOfferButton")->click();

    window->setEditingDoors(true);
    testing::saveScreenshots(window->scene(), QStringLiteral("room-scene-editing"));

    RoomWindow entering(models(ada), *ada.defaults, *windows, "cellar");
    entering.resize(860, 640);
    testing::saveScreenshots(entering, QStringLiteral("room-window-entering"));
    server.putOut("Den", "Ada", "The room was closed by an operator because " + longRoomName + " asked.");
    ASSERT_TRUE(eventually([&] { return page(*window) == "closedPage"; }));
    testing::saveScreenshots(*window, QStringLiteral("room-window-closed"));

    auto* host = windows->open("directory");
    auto* directory = host->findChild<DirectoryWindow*>();
    ASSERT_TRUE(eventually([&] { return directory->model().categories().size() == 3; }));
    host->resize(420, 440);
    testing::saveScreenshots(*host, QStringLiteral("room-directory"));

    for (const char* scene : {"lobby", "rooftop", "terminal", "lounge", "arcade"}) {
        JoinedRoom room(RoomInfo{.name = "Scene", .scene = scene}, {});
        room.occupants.emplace("ada", Occupant{.name = "Ada", .avatar = "\U0001F642", .x = 0.5, .y = 0.6});
        SceneView view(room, "Ada", models(ada).clock, {});
        view.resize(600, 400);
        testing::saveScreenshots(view, QStringLiteral("room-backdrop-") + scene);
    }
}

// A door's tooltip names the room it leads to, a name its owner chose: drawn as its own characters.
TEST_F(RoomWindowsTest, ADoorsTooltipShowsTheRoomItLeadsToAsItsOwnCharacters) {
    const std::string hostile = "<h1>Big</h1><img src=x width=900>";
    server.room("Den")->info.doors->front().target = hostile;
    QWidget* host = windows->open("room", "den");
    ada->rooms().join("Den");
    auto* den = host->findChild<RoomWindow*>();
    ASSERT_TRUE(eventually([&] { return page(*den) == "roomPage"; }));
    SceneView& scene = den->scene();
    const QRectF door =
        SceneGeometry::doorRect(ada->rooms().rooms().at("den").info.doors->front(), scene.size());
    const QLabel* tip = testing::hover(scene, door.center().toPoint());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), QStringLiteral("To ") + QString::fromStdString(hostile));
    EXPECT_FALSE(PlainByDefault::drawsMarkup(*tip));
    EXPECT_LT(tip->width(), 900);
    QToolTip::hideText();
    // The sweep over every window finds the door's spot by itself.
    const std::vector<std::string> faults = testing::faultsOnScreen();
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// The sheet a button of the room's toolbar opens.
template <class Sheet> Sheet* openFromToolbar(RoomWindow& room, const char* button) {
    auto* control = room.findChild<QToolButton*>(button);
    EXPECT_TRUE(testing::eventually([&] { return control->isVisible(); }));
    control->click();
    return room.findChild<Sheet*>();
}

// Grace's Attic, as the server would describe it after a change: its information with `change` made.
RoomInfo changed(testing::LoopbackServer& server, const std::string& name,
                 const std::function<void(RoomInfo&)>& change) {
    RoomInfo info = server.room(name)->info;
    change(info);
    return info;
}

// However many renames come at once, and in whatever order, a report about the room sends the room as
// it is now, with its new backdrop, and keeps the member's note.
TEST_F(RoomWindowsTest, AReportAboutARoomSendsTheRoomAsItIsNowKeepingTheNote) {
    const auto attic = enter("Attic");
    ASSERT_TRUE(eventually([&] { return page(*attic) == "roomPage"; }));
    auto* sheet = openFromToolbar<ReportSheet>(*attic, "reportRoomButton");
    ASSERT_NE(sheet, nullptr);
    auto* note = sheet->findChild<QPlainTextEdit*>("note");
    note->setPlainText("names another member");
    auto* include = sheet->findChild<QLabel*>("includeMessagesLabel");
    EXPECT_EQ(include->text(), "Include the last message from Attic");

    // Two renames in one burst, then there and back again, then a new backdrop.
    server.send("Ada", server::RoomRenamed{.from = "Attic", .to = "Workshop"});
    server.send("Ada", server::RoomRenamed{.from = "Workshop", .to = "Studio"});
    server.send("Ada", server::RoomRenamed{.from = "Studio", .to = "Loft"});
    server.send("Ada", server::RoomRenamed{.from = "Loft", .to = "Studio"});
    server.send("Ada", server::RoomChanged{.room = changed(server, "Attic", [](RoomInfo& room) {
                                               room.name = "Studio";
                                               room.backdrop = "b9";
                                           })});
    ASSERT_TRUE(eventually([&] {
        return sheet->target().evidence.front().text == "The room \"Studio\" (its backdrop picture is b9)";
    }));
    EXPECT_EQ(include->text(), "Include the last message from Studio");
    EXPECT_EQ(sheet->findChild<QLabel*>("evidenceText")->text(),
              "The room \"Studio\" (its backdrop picture is b9)");
    EXPECT_EQ(note->toPlainText(), "names another member");
    // The room goes out by name where the server files reports by room.
    EXPECT_EQ(sheet->target().room, std::optional<std::string>("Studio"));
    testing::child<QPushButton>(*sheet, "sendReport")->click();
    ASSERT_TRUE(eventually([&] { return !sentByAda<client::Report>().empty(); }));
    const client::Report sent = sentByAda<client::Report>().back();
    EXPECT_EQ(sent.name, "Grace");
    ASSERT_TRUE(sent.evidence && sent.evidence->size() == 1);
    EXPECT_EQ(sent.evidence->front().text, "The room \"Studio\" (its backdrop picture is b9)");
    EXPECT_EQ(sent.evidence->front().from, "Grace");
    EXPECT_EQ(sent.note, std::optional<std::string>("names another member"));
}

// Another editor moves the door being edited and leads it elsewhere: the sheet keeps the door where they
// put it, retitles itself and takes the target the member left, keeping the label they typed; once another
// editor removes the door, its sheet closes rather than put it back.
TEST_F(RoomWindowsTest, ADoorSheetFollowsAnotherEditorsChangesAndClosesOnceTheDoorIsGone) {
    const auto den = enter("Den");
    ASSERT_TRUE(eventually([&] { return page(*den) == "roomPage"; }));
    den->setEditingDoors(true);
    const auto clickDoor = [&] {
        const Door door = ada->rooms().rooms().at("den").info.doors->front();
        QTest::mouseClick(&den->scene(), Qt::LeftButton, {},
                          SceneGeometry::doorRect(door, den->scene().size()).center().toPoint());
        return qobject_cast<DoorSheet*>(den->sheet());
    };
    QPointer<DoorSheet> sheet = clickDoor();
    ASSERT_NE(sheet, nullptr);
    sheet->labelField().setText("the way out");
    Door moved = server.room("Den")->info.doors->front();
    moved.x = 0.1;
    moved.target = "Attic";
    server.send("Ada", server::RoomChanged{.room = changed(server, "Den", [&](RoomInfo& room) {
                                               room.doors = std::vector<Door>{moved};
                                           })});
    ASSERT_TRUE(eventually([&] { return sheet->target() == "Attic"; }));
    EXPECT_EQ(sheet->labelField().text(), "the way out");
    // Its title and heading name where the door leads now.
    EXPECT_EQ(sheet->windowTitle().toStdString(), "Door to Attic");
    EXPECT_EQ(testing::child<QLabel>(*sheet, "sheetTitle")->text().toStdString(), "Door to Attic");
    sheet->confirmButton().click();
    ASSERT_TRUE(eventually([&] { return !sentByAda<client::SetDoors>().empty(); }));
    moved.label = "the way out";
    EXPECT_EQ(sentByAda<client::SetDoors>().front().doors, std::vector<Door>{moved});

    // The server lets only the room's editors change its doors: the refusal leaves the sheet open.
    sheet->reject();
    QPointer<DoorSheet> again = clickDoor();
    ASSERT_NE(again, nullptr);
    again->labelField().setText("typed in vain");
    server.send("Ada", server::RoomChanged{.room = changed(server, "Den", [](RoomInfo& room) {
                                               room.doors = std::vector<Door>{};
                                           })});
    ASSERT_TRUE(eventually([&] { return again.isNull() || !again->isVisible(); }));
    EXPECT_EQ(sentByAda<client::SetDoors>().size(), 1U);
}

class RoomSettingsFollowTest : public RoomWindowsTest {
protected:
    void SetUp() override {
        RoomWindowsTest::SetUp();
        // A room Ada runs.
        RoomInfo& nook = server.addRoom("Nook", "Member Rooms", "Quiet corner").info;
        nook.owner = "Ada";
        nook.ownerNumber = ada->account().accountNumber();
        nook.canEdit = true;
        room = enter("Nook");
        ASSERT_TRUE(eventually([&] { return page(*room) == "roomPage"; }));
        sheet = openFromToolbar<RoomSettingsSheet>(*room, "roomSettingsButton");
        ASSERT_NE(sheet, nullptr);
    }

    void TearDown() override {
        room.reset();
        RoomWindowsTest::TearDown();
    }

    // Save, and what Ada sent for it once the update is out.
    std::vector<std::variant<client::RenameRoom, client::UpdateRoom>> saved() {
        testing::child<QPushButton>(*sheet, "save")->click();
        EXPECT_TRUE(eventually([&] { return !sentByAda<client::UpdateRoom>().empty(); }));
        std::vector<std::variant<client::RenameRoom, client::UpdateRoom>> sent;
        for (const auto& entry : server.received()) {
            if (entry.connection != 1) {
                continue;
            }
            if (const auto* rename = std::get_if<client::RenameRoom>(&entry.message)) {
                sent.emplace_back(*rename);
            } else if (const auto* update = std::get_if<client::UpdateRoom>(&entry.message)) {
                sent.emplace_back(*update);
            }
        }
        return sent;
    }

    std::unique_ptr<RoomWindow> room;
    QPointer<RoomSettingsSheet> sheet;
};

// Renames in a burst, and back to where they started: the sheet learns each, and a Save after them
// renames nothing, since the member renamed nothing.
TEST_F(RoomSettingsFollowTest, EveryRenameOfABurstReachesTheSheetAndSaveRenamesNothing) {
    server.send("Ada", server::RoomRenamed{.from = "Nook", .to = "Parlour"});
    server.send("Ada", server::RoomRenamed{.from = "Parlour", .to = "Lounge"});
    ASSERT_TRUE(eventually([&] { return sheet->nameField().text() == "Lounge"; }));
    EXPECT_TRUE(sheet->windowTitle().startsWith("Lounge"));
    EXPECT_TRUE(sheet->findChild<QLabel*>("sheetTitle")->text().startsWith("Lounge"));
    server.send("Ada", server::RoomRenamed{.from = "Lounge", .to = "Snug"});
    server.send("Ada", server::RoomRenamed{.from = "Snug", .to = "Lounge"});
    // In, and the four renames' lines.
    ASSERT_TRUE(eventually([&] {
        const auto lounge = ada->rooms().rooms().find("lounge");
        return lounge != ada->rooms().rooms().end() && lounge->second.log.size() == 5;
    }));
    EXPECT_EQ(sheet->nameField().text(), "Lounge");
    const auto sent = saved();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(std::get<client::UpdateRoom>(sent[0]).room, "Lounge");
}

// A name the member typed is theirs through any renames, and Save sends it from the name the room has.
TEST_F(RoomSettingsFollowTest, ANameTheMemberTypedStaysThroughRenamesAndRenamesFromTheNameNow) {
    sheet->nameField().setText("Snug");
    server.send("Ada", server::RoomRenamed{.from = "Nook", .to = "Parlour"});
    server.send("Ada", server::RoomRenamed{.from = "Parlour", .to = "Lounge"});
    ASSERT_TRUE(eventually([&] { return sheet->windowTitle().startsWith("Lounge"); }));
    EXPECT_EQ(sheet->nameField().text(), "Snug");
    const auto sent = saved();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(std::get<client::RenameRoom>(sent[0]), (client::RenameRoom{.room = "Lounge", .to = "Snug"}));
}

// The server's new topic, lock and backdrop reach the fields the member left alone; the topic they
// typed stays; Save sends the room as it is now with the member's one change.
TEST_F(RoomSettingsFollowTest, FieldsTheMemberLeftAloneTakeTheServersChangesAndTypedOnesStay) {
    sheet->topicField().setText("Mine");
    server.send("Ada", server::RoomChanged{.room = changed(server, "Nook", [](RoomInfo& nook) {
                                               nook.topic = "Theirs";
                                               nook.locked = true;
                                               nook.scene = "rooftop";
                                           })});
    ASSERT_TRUE(eventually([&] { return sheet->lockedToggle().isChecked(); }));
    EXPECT_EQ(sheet->topicField().text(), "Mine");
    EXPECT_EQ(sheet->scene(), "rooftop");
    // Back to the topic as it came: the next change reaches it again.
    sheet->topicField().setText("Theirs");
    server.send("Ada", server::RoomChanged{.room = changed(server, "Nook", [](RoomInfo& nook) {
                                               nook.topic = "Theirs, later";
                                               nook.locked = true;
                                               nook.scene = "rooftop";
                                           })});
    ASSERT_TRUE(eventually([&] { return sheet->topicField().text() == "Theirs, later"; }));
    sheet->lockedToggle().setChecked(false);
    const auto sent = saved();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(
        std::get<client::UpdateRoom>(sent[0]),
        (client::UpdateRoom{.room = "Nook", .topic = "Theirs, later", .scene = "rooftop", .locked = false}));
}

// A room that is gone takes its sheet with it: the window says why, and nothing goes to its name.
TEST_F(RoomSettingsFollowTest, ARoomThatIsGoneClosesItsSheetAndTheWindowSaysWhy) {
    sheet->topicField().setText("Mine");
    server.send("Ada", server::RoomClosed{.room = "Nook", .reason = "The owner deleted the room."});
    ASSERT_TRUE(eventually([&] { return sheet == nullptr || !sheet->isVisible(); }));
    EXPECT_EQ(page(*room), "closedPage");
    EXPECT_EQ(room->closedReason(), "The owner deleted the room.");
    EXPECT_TRUE(sentByAda<client::UpdateRoom>().empty());
}

} // namespace
} // namespace velmorin
