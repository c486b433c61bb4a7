// The Rooms, Problems and Audit Log panes on a real operator session against the loopback server, a
// second member in the rooms acted on: loading, the filter, the room actions and what they do to the
// member, refusals that keep typed text, failed loads that say why, and their pictures.
#include "app/admin/admin_loader.hpp"
#include "app/admin/admin_panes.hpp"
#include "app/admin/admin_password_sheet.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/admin/admin_window.hpp"
#include "app/admin/audit_pane.hpp"
#include "app/admin/gallery_pane.hpp"
#include "app/admin/pictures_pane.hpp"
#include "app/admin/problems_pane.hpp"
#include "app/admin/rooms_pane.hpp"
#include "app/appearance/appearance_sync.hpp"
#include "app/tests/admin/admin_test_support.hpp"
#include "app/tests/least_size_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/wrapping_item_delegate.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "clientkit/session/models/rooms.hpp"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

using testing::AdminTest;
using testing::settle;
using testing::shownText;

// Reads both ends of a pane's work: what it shows, and what the loopback server received from it.
// The lists are rebuilt from the server's messages on each call, so a count taken before a click
// and compared afterwards tells new traffic from old.
class ContentPanesTest : public AdminTest {
protected:
    // Copies the actions out of the received messages in the order receivedOf gives them. Tests
    // read back() as the latest action, so that order must be kept, and back() needs at least one
    // action to have arrived: wait for the answer first.
    std::vector<AdminAction> actions() const {
        std::vector<AdminAction> sent;
        for (const auto& message : server.receivedOf<client::AdminActionMessage>()) {
            sent.push_back(message.action);
        }
        return sent;
    }
    // Holds the queries of the whole server, not of one pane. A test that compares with before + 1
    // must take its count right before the load, with no other pane loading in between.
    std::vector<AdminQuery> queries() const {
        std::vector<AdminQuery> sent;
        for (const auto& message : server.receivedOf<client::AdminQueryMessage>()) {
            sent.push_back(message.query);
        }
        return sent;
    }
    // A room Grace made, as the directory lists it.
    testing::LoopbackServer::Room& memberRoom(const std::string& name, const std::string& category = "Games",
                                              const std::string& topic = {}) {
        // The reference goes back to the caller, so memberRoom("Den").info.hidden = true changes
        // the room the server will list. Such a change has to come before the pane loads, or the
        // pane shows the room without it.
        testing::LoopbackServer::Room& made = server.addRoom(name, category, topic);
        made.info.owner = "Grace";
        // "View Member" hands this number on, not the name. The account is dereferenced unchecked,
        // so Grace must already be known to the server when a room is made.
        made.info.ownerNumber = server.account("Grace")->number;
        return made;
    }
    // Gives column 0 of the rows an operator can see, top to bottom. Rows the filter hides still
    // count in rowCount(), so they are skipped here; each row left must have an item in column 0.
    std::vector<std::string> rowNames(const QTableWidget& table) const {
        std::vector<std::string> names;
        for (int row = 0; row < table.rowCount(); ++row) {
            if (table.isRowHidden(row)) {
                continue;
            }
            names.push_back(table.item(row, 0)->text().toStdString());
        }
        return names;
    }
    // Waits for the runner's answer, the reload it asks for, and what that reload shows.
    void answeredAndReloaded(
        AdminRoomsPane& pane, std::size_t queriesBefore,
        const std::function<bool()>& reloaded = [] { return true; }) {
        // Take queriesBefore before the click. A message from an earlier action could meet the
        // first two conditions by itself, so the query count must have grown as well. That count
        // shows that the reload was asked for, not that its answer is on screen: a test that goes
        // on to read changed rooms passes a reloaded check that the old list fails. On a timeout
        // ASSERT_TRUE leaves this helper, and the calling test runs on.
        ASSERT_TRUE(testing::eventually([&] {
            return !pane.runner().busy() && (pane.runner().message() || pane.runner().error()) &&
                   queries().size() > queriesBefore && reloaded();
        }));
        settle();
    }
};

// Four rooms are made and three are expected, since Lobby has no owner. Tabletop is the one with a
// topic, a pin, a creation time and reports, so the rows and fields that must stay empty are
// checked on the others.
TEST_F(ContentPanesTest, RoomsFilterSelectionAndDetail) {
    server.addRoom("Lobby"); // built in: no owner, not listed
    memberRoom("Tabletop", "Games", "Dice and <b>boards</b>").info.pinned = true;
    memberRoom("Den").info.hidden = true;
    memberRoom("a_room_whose_name_goes_on_and_on_without_a_single_break_anywhere_in_it_at_all", "Music");
    // The record is keyed by the room's name in small letters, the same form that select() takes
    // and selection() returns further down. Its 3 reports with 1 open become "3 (1 open)" in the
    // table and "3, 1 open (under Reports)" in the detail.
    server.admin().content.rooms["tabletop"] = {
        .createdAt = 1'700'000'000'000, .reports = 3, .openReports = 1};
    server.setTopicCategories({"Games", "Music"});
    signOn(ada, "Ada", "op-secret-7");
    std::vector<std::string> shown;
    // The callback keeps a reference to shown, so shown is declared before the pane and outlives
    // it.
    AdminRoomsPane pane(ada.models(), [&](const std::string& member) { shown.push_back(member); });
    pane.resize(980, 640);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.rooms().size() == 3; }));
    settle();
    // The first room the server listed is chosen.
    EXPECT_EQ(pane.selection(),
              "a_room_whose_name_goes_on_and_on_without_a_single_break_anywhere_in_it_at_all");
    EXPECT_EQ(pane.categories(), (std::vector<std::string>{"Games", "Music"}));
    auto* table = pane.findChild<QTableWidget*>("rooms");
    EXPECT_EQ(table->item(2, 4)->text(), "3 (1 open)");
    EXPECT_EQ(table->item(1, 4)->text(), "");
    // Its record has no creation time: no "Made" row, never a date in 1970.
    EXPECT_FALSE(pane.findChild<QLabel*>("made")->isVisibleTo(&pane));
    EXPECT_FALSE(pane.findChild<QLabel*>("madeLabel")->isVisibleTo(&pane));

    // The choice moves from the room without a creation time to the one with it, so the "Made" row
    // has to appear as well as get its text.
    pane.select("tabletop");
    settle();
    // The expected text comes from the same formatter the app has, so this checks which moment is
    // shown and holds in whatever time zone the test runs.
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("made")),
              TimeTexts::dateTime(1'700'000'000'000).toStdString());
    EXPECT_TRUE(pane.findChild<QLabel*>("made")->isVisibleTo(&pane));
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("topic")), "Dice and <b>boards</b>");
    EXPECT_EQ(pane.findChild<QLabel*>("topic")->textFormat(), Qt::PlainText);
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("reports")), "3, 1 open (under Reports)");
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("now")), "0 people in it");
    EXPECT_EQ(pane.findChild<QPushButton*>("pin")->text(), "Unpin");
    EXPECT_EQ(pane.findChild<QComboBox*>("category")->currentText(), "Games");
    testing::saveScreenshots(pane, "admin-rooms-pane");

    // A filter found only in a topic; the chosen room stays in the detail while the filter hides it.
    pane.findChild<QLineEdit*>("filter")->setText(QStringLiteral("  BOARDS\t"));
    // Spaces, the tab and capitals make no difference: "  BOARDS\t" finds "boards" in Tabletop's
    // topic, a word that none of the room names holds.
    EXPECT_EQ(rowNames(*table), (std::vector<std::string>{"Tabletop"}));
    pane.findChild<QLineEdit*>("filter")->setText(QStringLiteral("den"));
    EXPECT_EQ(rowNames(*table), (std::vector<std::string>{"Den"}));
    EXPECT_EQ(pane.selection(), "tabletop");
    EXPECT_TRUE(pane.findChild<QLabel*>("roomName")->isVisibleTo(&pane));
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("roomName")), "Tabletop");

    // "View Member" passes the owner's number.
    pane.findChild<QPushButton*>("viewMember")->click();
    // The number goes out as bare digits, without the "#" that the Problems pane's links put
    // before it.
    EXPECT_EQ(shown, (std::vector<std::string>{std::to_string(server.account("Grace")->number)}));

    // A reload keeps the operator's choice.
    const std::size_t before = queries().size();
    // The default choice is the first room listed, which is not Tabletop, so a reload that chose
    // afresh would show up in the selection checked below.
    pane.load();
    ASSERT_TRUE(testing::eventually([&] { return queries().size() == before + 1; }));
    settle();
    EXPECT_EQ(pane.selection(), "tabletop");
}

// The panel at its least size with a member's and a room's detail open: each detail is as wide as its
// fields ask (a Reason field's prompt whole), so it never slides sideways nor cuts a field at its edge.
TEST_F(ContentPanesTest, AtItsLeastSizeThePanelHoldsEachDetailWhole) {
    memberRoom("Tabletop", "Games", "Dice and boards");
    signOn(ada, "Ada", "op-secret-7");
    AdminWindow window(ada.models());
    window.resize(980, 640);
    window.show();
    // Takes the name of the detail just for its failure messages; the detail itself is whatever
    // the window shows now. Call it after the window has been sent to a pane that has a Reason
    // field.
    const auto whole = [&](const char* detailName) {
        QLineEdit* reason = nullptr;
        // The detail is fetched again on each try because changing panes gives the window another
        // widget, and the field exists only once the pane has something to show. Waiting for it
        // before atLeastSize means the sizes are read with the detail open.
        ASSERT_TRUE(testing::eventually([&] {
            reason = window.detail() != nullptr ? window.detail()->findChild<QLineEdit*>("reason") : nullptr;
            return reason != nullptr && reason->isVisibleTo(&window);
        })) << detailName;
        settle();
        testing::atLeastSize(window);
        settle();
        QScrollArea* scroll = nullptr;
        // Climbs from the field to the nearest scroll area around it. Widgets in between, such as
        // the scroll area's viewport, cast to null and are passed over; with no scroll area at all
        // the climb ends at null and the assertion below reports it.
        for (QWidget* up = reason->parentWidget(); up != nullptr && scroll == nullptr;
             up = up->parentWidget()) {
            scroll = qobject_cast<QScrollArea*>(up);
        }
        ASSERT_NE(scroll, nullptr) << detailName;
        // Content no wider than the viewport leaves nothing to scroll sideways. That alone could
        // be met by squeezing the field, so the next check holds the field to its own minimum
        // width too.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width())
            << detailName << " scrolls sideways";
        EXPECT_GE(reason->width(), reason->minimumSizeHint().width()) << detailName << "'s Reason is cut";
    };
    window.showMember("Grace");
    whole("the member");
    // No room is chosen here: the Rooms pane chooses the first one listed by itself, and that
    // opens the detail with its Reason field.
    window.select(AdminPane::rooms);
    whole("the room");
}

// One room goes through all the steps, and later ones rest on earlier ones: the hand-over makes
// Ada the owner the delete confirmation names, and the audit log at the end lists the actions in
// the order they were done. Moving or dropping a step changes what is expected after it.
TEST_F(ContentPanesTest, RoomActionsReachTheMemberInIt) {
    server.addRoom("Lobby");
    memberRoom("Tabletop");
    server.setTopicCategories({"Games", "Music"});
    signOn(ada, "Ada", "op-secret-7");
    signOn(grace, "Grace", "hopper");
    // Grace is in the room before anything is done to it. The deletion at the end can tell her the
    // reason only because she is still there.
    grace->rooms().join("Tabletop");
    ASSERT_TRUE(testing::eventually([&] { return !grace->rooms().rooms().empty(); }));
    AdminRoomsPane pane(ada.models(), [](const std::string&) {});
    pane.resize(980, 640);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.rooms().size() == 1; }));
    settle();

    // Hidden: gone from the member's directory.
    std::size_t before = queries().size();
    pane.findChild<QPushButton*>("hide")->click();
    answeredAndReloaded(pane, before, [&] { return pane.rooms().front().hidden; });
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "hideRoom", .target = "Tabletop"}));
    EXPECT_TRUE(pane.rooms().front().hidden);
    EXPECT_EQ(pane.findChild<QPushButton*>("hide")->text(), "Show in Directory");
    grace->rooms().listRooms();
    // The server has two rooms, Lobby and the now hidden Tabletop, so a directory of one means
    // that Tabletop was left out for a member.
    ASSERT_TRUE(testing::eventually([&] { return grace->rooms().directory().size() == 1; }));
    EXPECT_EQ(grace->rooms().directory().front().name, "Lobby");

    // Moved at once by the picker.
    before = queries().size();
    auto* category = pane.findChild<QComboBox*>("category");
    const int music = category->findText(QStringLiteral("Music"));
    // Setting the index from code does not send activated, which Qt keeps for a user's own pick.
    // The test sends it by hand on the next line; without it no move would be asked for.
    category->setCurrentIndex(music);
    emit category->activated(music);
    answeredAndReloaded(pane, before, [&] { return pane.rooms().front().category == "Music"; });
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "moveRoom", .target = "Tabletop", .text = "Music"}));
    EXPECT_EQ(pane.rooms().front().category, "Music");

    // A refused hand-over keeps the typed name; a taken one empties it.
    auto* newOwner = pane.findChild<QLineEdit*>("newOwner");
    auto* handOver = pane.findChild<QPushButton*>("handOver");
    // A name of spaces alone counts as none, so the button stays off and nothing can be sent.
    newOwner->setText(QStringLiteral("   "));
    EXPECT_FALSE(handOver->isEnabled());
    newOwner->setText(QStringLiteral("Nobody"));
    before = queries().size();
    handOver->click();
    // A refusal is followed by a reload too, since the helper waits for the query count to grow.
    // There is no changed room to look for, so the default check is enough.
    answeredAndReloaded(pane, before);
    EXPECT_EQ(pane.runner().error(), "There's no member Nobody.");
    EXPECT_EQ(newOwner->text(), "Nobody");
    newOwner->setText(QStringLiteral(" Ada "));
    before = queries().size();
    handOver->click();
    answeredAndReloaded(pane, before, [&] { return pane.rooms().front().owner == "Ada"; });
    // The name goes out with its spaces as typed, and the owner listed afterwards is plain "Ada".
    // Trimming it in the pane would break this comparison.
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "transferRoom", .target = "Tabletop", .text = " Ada "}));
    EXPECT_EQ(newOwner->text(), "");
    EXPECT_EQ(pane.rooms().front().owner, "Ada");

    // The categories sheet shows one per line and sends the text as edited.
    pane.openCategories();
    auto* sheet = pane.findChild<QDialog*>("categoriesSheet");
    ASSERT_NE(sheet, nullptr);
    auto* editor = sheet->findChild<QPlainTextEdit*>("categoryText");
    // One category a line with no line break at the end. The same form goes back on saving, so
    // three lines become three categories.
    EXPECT_EQ(editor->toPlainText(), "Games\nMusic");
    editor->setPlainText(QStringLiteral("Games\nMusic\nArt"));
    testing::saveScreenshots(*sheet, "admin-rooms-categories");
    before = queries().size();
    sheet->findChild<QPushButton*>("save")->click();
    answeredAndReloaded(pane, before, [&] { return pane.categories().size() == 3; });
    // The list belongs to the server and not to a room, so target stays empty although Tabletop is
    // chosen in the pane.
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "setCategories", .text = "Games\nMusic\nArt"}));
    EXPECT_EQ(pane.categories(), (std::vector<std::string>{"Games", "Music", "Art"}));

    // Deleted after the confirmation: the member in it is shown out with the reason.
    pane.findChild<QLineEdit*>("reason")->setText(QStringLiteral("Spam <i>room</i>"));
    pane.findChild<QPushButton*>("deleteRoom")->click();
    auto* confirmation = pane.findChild<QMessageBox*>("deleteConfirmation");
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), "Delete Tabletop?");
    EXPECT_EQ(confirmation->textFormat(), Qt::PlainText);
    // The owner's name in the message shows as typed too.
    EXPECT_EQ(confirmation->informativeText(),
              "Everyone in it is shown out, and doors that led here disappear. Ada can't undo this.");
    // QMessageBox keeps the informative text in a label of its own, so the format checked above
    // says nothing about this one. The label is found by the name Qt gives it inside; a Qt that
    // names it otherwise would make findChild return null here.
    EXPECT_EQ(confirmation->findChild<QLabel*>("qt_msgbox_informativelabel")->textFormat(), Qt::PlainText);
    before = queries().size();
    confirmation->findChild<QPushButton*>("confirmDelete")->click();
    answeredAndReloaded(pane, before, [&] { return pane.rooms().empty(); });
    EXPECT_EQ(actions().back(),
              (AdminAction{.kind = "deleteRoom", .target = "Tabletop", .reason = "Spam <i>room</i>"}));
    // Grace's own session hears of the deletion separately from Ada's answer, so it gets a wait of
    // its own after the pane has reloaded.
    ASSERT_TRUE(testing::eventually([&] { return !grace->rooms().roomClosed().empty(); }));
    EXPECT_EQ(grace->rooms().roomClosed().begin()->second, Sentence::said("Spam <i>room</i>"));
    // Unlike the hand-over's name, the reason stays in the pane after the action was taken.
    EXPECT_EQ(pane.reason(), "Spam <i>room</i>");
    // The chosen room is gone: the placeholder counts what is left.
    EXPECT_TRUE(pane.rooms().empty());
    auto* placeholder = pane.findChild<EmptyState*>("noRoom");
    EXPECT_TRUE(placeholder->isVisibleTo(&pane));
    EXPECT_EQ(placeholder->description(), "0 member rooms. Built-in rooms are set in velmorind itself.");

    // Every action is in the audit log; the refused hand-over is not.
    std::vector<std::string> logged;
    // Six actions were sent and five are expected here. The order is that of the clicks, so the
    // server's list runs oldest first, while the Audit Log pane shows the newest on top.
    for (const AdminAuditEntry& entry : server.admin().audit) {
        logged.push_back(entry.action);
    }
    EXPECT_EQ(logged, (std::vector<std::string>{"hideRoom", "moveRoom", "transferRoom", "setCategories",
                                                "deleteRoom"}));
}

TEST_F(ContentPanesTest, RoomsLoadFailuresSayWhy) {
    memberRoom("Tabletop");
    signOn(ada, "Ada", "op-secret-7");
    // Set before the pane is made, because making the pane starts its first load. The prepared
    // answer serves one query: the load() further down is answered normally.
    server.admin().answerNext<client::AdminQueryMessage>("rooms",
                                                         server::Error{.message = "The rooms are resting."});
    AdminRoomsPane pane(ada.models(), [](const std::string&) {});
    pane.resize(980, 400);
    ASSERT_TRUE(testing::eventually([&] { return pane.failure().has_value(); }));
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("failure")), "The rooms are resting.");
    // isVisibleTo asks whether the label would show if the pane did, so it works although this
    // pane has not been shown.
    EXPECT_TRUE(pane.findChild<QLabel*>("failure")->isVisibleTo(&pane));
    testing::saveScreenshots(pane, "admin-rooms-pane-error");

    pane.load();
    ASSERT_TRUE(testing::eventually([&] { return pane.rooms().size() == 1; }));
    EXPECT_FALSE(pane.findChild<QLabel*>("failure")->isVisibleTo(&pane));

    // An empty answer means that the server takes the query and stays silent, which leaves the
    // loader to give up by its own time limit.
    server.admin().answerNext<client::AdminQueryMessage>("rooms", std::nullopt);
    const std::size_t before = queries().size();
    pane.load();
    // The query must have reached the server before the timers move, so that the silence is the
    // one prepared for it. Advancing the session's timers by answerTime then ends the wait without
    // the test sitting through it.
    ASSERT_TRUE(testing::eventually([&] { return queries().size() == before + 1; }));
    ada.timers.advance(AdminLoader::answerTime);
    EXPECT_EQ(pane.failure(), Sentence::words(AdminLoader::noAnswer));
    // The room from the last good load is dropped with the failure, so an old list does not stand
    // beside the error.
    EXPECT_TRUE(pane.rooms().empty());
}

TEST_F(ContentPanesTest, ProblemsFilterLinkAndFailure) {
    // The rows cover the ways a problem can name its member: name and number, number alone,
    // neither, and name alone. The second also has a kind the pane has no words for, and the third
    // has markup in its text.
    server.admin().content.problems = {
        {.id = 1,
         .at = 1'700'000'000'000,
         .kind = "upload",
         .member = "Grace",
         .memberNumber = 42,
         .text = "Refused a picture: it was 14 MB, and the limit is 1 MB. " + std::string(400, 'x')},
        {.id = 2, .at = 1'700'000'100'000, .kind = "quota", .memberNumber = 7, .text = "An unknown kind"},
        {.id = 3, .at = 1'700'000'200'000, .kind = "error", .text = "<h1 style=\"color:red\">disk</h1> full"},
        {.id = 4, .at = 1'700'000'300'000, .kind = "signin", .member = "R&D_person", .text = "Locked out"},
    };
    signOn(ada, "Ada", "op-secret-7");
    std::vector<std::string> shown;
    // The last argument is a fixed list of problems to show. std::nullopt stands for none, so the
    // pane asks the server; the preview at the end of this test gets a list instead.
    AdminProblemsPane pane(
        ada.models(), [&](const std::string& member) { shown.push_back(member); }, std::nullopt);
    pane.resize(900, 480);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.problems().size() == 4; }));
    EXPECT_EQ(queries().back(), (AdminQuery{.kind = "problems", .limit = 500}));
    settle();
    auto* table = pane.findChild<QTableWidget*>("problems");
    // A kind without words of its own is shown as the server sent it instead of being left blank
    // or dropped.
    EXPECT_EQ(table->item(1, 1)->text(), "quota");
    EXPECT_EQ(table->item(2, 3)->text(), "<h1 style=\"color:red\">disk</h1> full");
    // The details tooltip shows the server's words, not a red heading.
    const QLabel* tip = testing::hover(*table->viewport(), table->visualItemRect(table->item(2, 3)).center());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), "<h1 style=\"color:red\">disk</h1> full");
    EXPECT_FALSE(PlainByDefault::drawsMarkup(*tip));
    QToolTip::hideText();
    // With neither name nor number there is nobody to open, so the cell gets no link at all. Code
    // that walks this column has to expect null.
    EXPECT_EQ(table->cellWidget(2, 2), nullptr);
    auto* link = qobject_cast<QPushButton*>(table->cellWidget(0, 2));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Grace");
    link->click();
    // A push button reads a single "&" as the mark of a shortcut letter and would not draw it.
    // Doubled, it appears once, so the operator sees R&D_person.
    EXPECT_EQ(qobject_cast<QPushButton*>(table->cellWidget(3, 2))->text(), "R&&D_person");
    // Where both are known the number wins over the name: Grace with number 42 opens as "#42". The
    // second link was looked at but not clicked, so there is one entry.
    EXPECT_EQ(shown, (std::vector<std::string>{"#42"}));
    testing::saveScreenshots(pane, "admin-problems-pane");

    // The picker filters in the client; no kind "app": the empty state though problems exist.
    const std::size_t before = queries().size();
    auto* kind = pane.findChild<QComboBox*>("kind");
    // Kinds are found by their stored data and not by the words in the picker. Here setting the
    // index is enough, so this pane follows the change of index, unlike the Rooms category picker,
    // which waits for activated.
    kind->setCurrentIndex(kind->findData(QStringLiteral("upload")));
    EXPECT_EQ(table->rowCount(), 1);
    kind->setCurrentIndex(kind->findData(QStringLiteral("app")));
    EXPECT_TRUE(pane.findChild<EmptyState*>("nothingWrong")->isVisibleTo(&pane));
    // Both choices worked on the rows already loaded, so the number of queries has not moved.
    EXPECT_EQ(queries().size(), before);

    // A failed load says why, not "Nothing's gone wrong".
    server.admin().answerNext<client::AdminQueryMessage>("problems",
                                                         server::Error{.message = "The log is locked."});
    pane.load();
    ASSERT_TRUE(testing::eventually([&] { return pane.failure().has_value(); }));
    EXPECT_FALSE(pane.findChild<EmptyState*>("nothingWrong")->isVisibleTo(&pane));
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("failure")), "The log is locked.");
    // The chosen kind outlives a failed load, so the next good load is filtered as before.
    EXPECT_EQ(pane.kind(), "app");
    testing::saveScreenshots(pane, "admin-problems-pane-error");

    // A preview never asks, also when refreshed.
    const std::size_t asked = queries().size();
    AdminProblemsPane preview(
        ada.models(), [](const std::string&) {}, server.admin().content.problems);
    preview.load();
    settle();
    EXPECT_EQ(preview.problems().size(), 4u);
    EXPECT_EQ(queries().size(), asked);
}

// A long name in the Member column ends in an ellipsis within the column, as the table's own cells
// do, and the link's tooltip and what it opens keep the name as the server sent it.
TEST_F(ContentPanesTest, ProblemsLongMemberNameEndsInAnEllipsis) {
    // Holds a right-to-left override after "Gr", which would turn round the letters behind it, and
    // then 10,000 letters that cannot fit the column.
    const std::string longName = "Gr\u202Eace" + std::string(10000, 'W');
    server.admin().content.problems = {{.id = 1,
                                        .at = 1'700'000'000'000,
                                        .kind = "upload",
                                        .member = longName,
                                        .text = "Refused a picture"}};
    signOn(ada, "Ada", "op-secret-7");
    std::vector<std::string> shown;
    AdminProblemsPane pane(
        ada.models(), [&](const std::string& member) { shown.push_back(member); }, std::nullopt);
    pane.resize(900, 480);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.problems().size() == 1; }));
    settle();
    auto* table = pane.findChild<QTableWidget*>("problems");
    auto* link = qobject_cast<QPushButton*>(table->cellWidget(0, 2));
    ASSERT_NE(link, nullptr);
    const QString drawn = AdminTables::shownTitle(*link);
    // The override is drawn as a visible arrow sign, so it neither turns the name round nor goes
    // unnoticed. The name is cut at the end, so this beginning is still there to check.
    EXPECT_TRUE(drawn.startsWith(QStringLiteral("Gr\u21C4ace"))) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    // One ellipsis means that the name was cut once: a second would show that an already shortened
    // name had been shortened again by the button or the cell.
    EXPECT_EQ(drawn.count(QChar(0x2026)), 1);
    EXPECT_LE(link->fontMetrics().horizontalAdvance(drawn), table->columnWidth(2));
    EXPECT_EQ(link->toolTip().toStdString(), longName);
    link->click();
    // This problem has no member number, so the link opens by name, with the override and the full
    // length in it. Passing on the drawn title would look for a member who does not exist.
    EXPECT_EQ(shown, (std::vector<std::string>{longName}));
}

// A tooltip the window gives a link (where it leads) stays at every width, given before it is shown or
// after it is cut; cut, the link puts its whole title above it.
TEST_F(ContentPanesTest, ALinkKeepsTheTooltipItWasGiven) {
    // The link stands alone without a parent, so the unique_ptr owns it and deletes it at the end
    // of the test.
    const std::string title = "a_skin_name_that_goes_on_and_on";
    const QString where = QStringLiteral("https://127.0.0.1/gallery/s3");
    const std::unique_ptr<QPushButton> link(AdminTables::linkButton(title, "link"));
    link->setToolTip(where);
    // At its size hint the whole title fits, so the tooltip is just the one given. At 80 pixels
    // the title is cut and goes above it on a line of its own.
    link->resize(link->sizeHint());
    link->show();
    settle();
    EXPECT_EQ(AdminTables::shownTitle(*link).toStdString(), title);
    EXPECT_EQ(link->toolTip(), where);
    link->resize(80, link->height());
    settle();
    EXPECT_TRUE(AdminTables::shownTitle(*link).endsWith(QChar(0x2026)));
    EXPECT_EQ(link->toolTip(), QString::fromStdString(title) + QLatin1Char('\n') + where);
    // Given while the title is cut, the new tooltip replaces only the line below the title. Had
    // the link taken the joined text for its own tooltip, the title would be gone here or would
    // stay behind once the link is wide again.
    link->setToolTip(QStringLiteral("https://127.0.0.1/gallery/s4"));
    EXPECT_EQ(link->toolTip(),
              QString::fromStdString(title) + QStringLiteral("\nhttps://127.0.0.1/gallery/s4"));
    link->resize(link->sizeHint());
    settle();
    EXPECT_EQ(link->toolTip(), QStringLiteral("https://127.0.0.1/gallery/s4"));
}

TEST_F(ContentPanesTest, ProblemsRowsFollowTheirWidth) {
    server.admin().content.problems = {
        {.id = 1,
         .at = 1'700'000'000'000,
         .kind = "signup",
         .text = "Refused a sign-up from a new member: the invite code they gave was used up."},
        {.id = 2,
         .at = 1'700'000'100'000,
         .kind = "upload",
         .member = "Grace",
         .text = "Refused a picture: it was 14 MB, and the limit is 1 MB. " + std::string(600, 'x')},
        {.id = 3, .at = 1'700'000'200'000, .kind = "error", .text = "Disk full"},
    };
    signOn(ada, "Ada", "op-secret-7");
    // Laid out after it is filled, as the admin window shows a pane.
    AdminProblemsPane pane(
        ada.models(), [](const std::string&) {}, std::nullopt);
    // The rows arrive while the pane has neither its size nor been shown, so heights worked out at
    // that point are for the wrong width. The checks below hold only if showing the pane fits the
    // rows again.
    ASSERT_TRUE(testing::eventually([&] { return pane.problems().size() == 3; }));
    pane.resize(900, 420);
    pane.show();
    settle();
    auto* table = pane.findChild<QTableWidget*>("problems");
    // Reads the heights afresh on each call, so heights() after a resize can be held against the
    // wide copy taken first. Rows keep the order of the problems above: 0 the sign-up, 1 the long
    // upload, 2 the full disk.
    const auto heights = [&] {
        std::vector<int> rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            rows.push_back(table->rowHeight(row));
        }
        return rows;
    };
    // Three lines of details at the most.
    // Three lines at the font's exact spacing, and the cell's margins.
    const int threeLines = static_cast<int>(std::ceil(QFontMetricsF(table->font()).lineSpacing() * 3)) + 10;
    // Wide: the long detail stops at three lines; the others are as high as their time.
    const std::vector<int> wide = heights();
    // Three lines of text, within the cell's margins.
    const auto showsThreeLines = [&](int height) {
        return height >= static_cast<int>(QFontMetricsF(table->font()).lineSpacing() * 3) &&
               height <= threeLines;
    };
    EXPECT_TRUE(showsThreeLines(wide[1])) << wide[1];
    // The sign-up's text fits on one line at this width, so its row is no taller than that of
    // "Disk full". This is what makes the growth in the narrow pane a sign of wrapping.
    EXPECT_EQ(wide[0], wide[2]);
    EXPECT_LT(wide[0], threeLines);

    // Narrow: the sign-up wraps, the long detail still stops at three; wide again, back as they were.
    pane.resize(520, 420);
    settle();
    EXPECT_GT(heights()[0], wide[0]);
    EXPECT_TRUE(showsThreeLines(heights()[1])) << heights()[1];
    // "Disk full" still fits on one line in the narrow pane, so its row must not grow along with
    // the others.
    EXPECT_EQ(heights()[2], wide[2]);
    testing::saveScreenshots(pane, "admin-problems-pane-narrow");
    {
        // Dark switched on while the pane is open.
        const QPalette light = QApplication::palette();
        // The palette belongs to the whole application, not to this pane. It is put back at the
        // end of the block, or the checks and tests that follow would run in dark colours.
        QApplication::setPalette(AppearanceSync::palette(true, light));
        settle();
        testing::saveScreenshots(pane, "admin-problems-pane-narrow-dark");
        // The member link takes the dark palette's link colour.
        const auto* link = qobject_cast<QPushButton*>(table->cellWidget(1, 2));
        ASSERT_NE(link, nullptr);
        // The link was made under the light palette. Equality with the new link colour shows that
        // it follows the change instead of keeping the colour it was made with.
        EXPECT_EQ(link->palette().color(QPalette::ButtonText), QApplication::palette().color(QPalette::Link));
        QApplication::setPalette(light);
    }
    pane.resize(900, 420);
    settle();
    // Compared exactly and for all the rows, so a row that grew in the narrow pane and did not
    // shrink back would be caught.
    EXPECT_EQ(heights(), wide);

    // A column dragged narrower refits too.
    table->horizontalHeader()->resizeSection(0, 70);
    settle();
    // "Disk full" is too short to need a second line, so this growth comes from the cell in the
    // narrowed first column. The pane itself kept its size: the change of the column alone has to
    // set off the refit.
    EXPECT_GT(heights()[2], wide[2]);
}

TEST_F(ContentPanesTest, AuditLogShowsEveryActionAndFailures) {
    memberRoom("Tabletop");
    server.admin().audit = {
        {.at = 1'700'000'000'000, .actor = "cli", .action = "ban", .target = 42, .detail = "spam"},
        {.at = 1'700'000'000'000, .actor = "cli", .action = "ban", .target = 42, .detail = "spam"}};
    signOn(ada, "Ada", "op-secret-7");
    AdminRoomsPane rooms(ada.models(), [](const std::string&) {});
    ASSERT_TRUE(testing::eventually([&] { return rooms.rooms().size() == 1; }));
    // Sent through the runner directly, since the button is not what is tested here. It adds a
    // third entry to the two already in the log.
    rooms.runner().run(AdminAction{.kind = "pinRoom", .target = "Tabletop"}, {});
    // Waits on the server's own log, so the audit pane made next finds all three entries in its
    // first load.
    ASSERT_TRUE(testing::eventually([&] { return server.admin().audit.size() == 3; }));

    AdminAuditPane pane(ada.models());
    pane.resize(900, 360);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.entries().size() == 3; }));
    EXPECT_EQ(queries().back(), (AdminQuery{.kind = "audit", .limit = 500}));
    auto* table = pane.findChild<QTableWidget*>("audit");
    // Newest first from this server; the two equal entries are two rows.
    EXPECT_EQ(table->item(0, 1)->text(), "Ada");
    EXPECT_EQ(table->item(0, 2)->text(), "pinRoom");
    // A room action has no member as its target, so this column is empty and the room's name
    // stands under the details. In the ban below, target 42 becomes "#42".
    EXPECT_EQ(table->item(0, 3)->text(), "");
    EXPECT_EQ(table->item(0, 4)->text(), "Tabletop");
    EXPECT_EQ(table->item(1, 1)->text(), "Command line");
    EXPECT_EQ(table->item(2, 3)->text(), "#42");
    testing::saveScreenshots(pane, "admin-audit-pane");
    // The log is only read: a click chooses nothing.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(1, 4)).center());
    EXPECT_TRUE(table->selectedItems().isEmpty());

    server.admin().answerNext<client::AdminQueryMessage>("audit",
                                                         server::Error{.message = "The log is locked."});
    pane.load();
    ASSERT_TRUE(testing::eventually([&] { return pane.failure().has_value(); }));
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("failure")), "The log is locked.");
    // The rows of the last good load are hidden with the failure, so an old log cannot be taken
    // for the present one.
    EXPECT_FALSE(table->isVisibleTo(&pane));
    testing::saveScreenshots(pane, "admin-audit-pane-error");

    // A longer log still gives at most 500 rows.
    server.admin().audit.resize(620, server.admin().audit.front());
    pane.load();
    ASSERT_TRUE(testing::eventually([&] { return pane.entries().size() == 500; }));
    EXPECT_EQ(table->rowCount(), 500);
}

// A 10,000-character category in an audit entry's details and a 100,000-character topic: the audit row
// is a few lines tall, its cut cell's tooltip shows the text and a copy gives it whole; the room's
// detail shows a few lines of the topic with the owner below it in sight.
TEST_F(ContentPanesTest, LongTextsShowAFewLinesInACellAndADetail) {
    // A sentence of words, which the style would wrap whole.
    std::string category;
    // Adds whole words until the length is reached: "category " has 9 characters, so 1,112 rounds
    // give 10,008. The topic below grows by 13 at a time and ends at 100,009.
    while (category.size() < 10'000) {
        category += "category ";
    }
    std::string topic;
    while (topic.size() < 100'000) {
        topic += "a long topic ";
    }
    memberRoom("Tabletop", "Games", topic);
    server.admin().audit = {
        {.at = 1'700'000'000'000, .actor = "cli", .action = "setCategories", .detail = category}};
    signOn(ada, "Ada", "op-secret-7");

    AdminAuditPane audit(ada.models());
    audit.resize(900, 360);
    audit.show();
    ASSERT_TRUE(testing::eventually([&] { return audit.entries().size() == 1; }));
    settle();
    auto* table = audit.findChild<QTableWidget*>("audit");
    // Whole-number division drops what is left over: a row 58 high with a spacing of 16 gives 3.
    // The one line added to the limit below leaves room for the cell's margins.
    const int lines = table->rowHeight(0) / table->fontMetrics().lineSpacing();
    EXPECT_LE(lines, WrappingItemDelegate::nameLines + 1) << table->rowHeight(0);
    const QPoint cell = table->visualItemRect(table->item(0, 4)).center();
    // The tooltip is asked for by sending the event itself, with the point in the viewport's own
    // coordinates for finding the cell and in screen coordinates for placing the tip.
    QHelpEvent help(QEvent::ToolTip, cell, table->viewport()->mapToGlobal(cell));
    QApplication::sendEvent(table->viewport(), &help);
    // The tip is held to what shownTip makes of the text, while the copy further down must give
    // the text itself. What is fitted for display must not reach the clipboard.
    EXPECT_EQ(QToolTip::text(), PlainByDefault::shownTip(QString::fromStdString(category)));
    // The log lets nothing be chosen by itself, so choosing is turned on here to give Ctrl+C a
    // cell to copy from.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setCurrentCell(0, 4);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(category));
    // A short cell shows whole and has no tooltip of its own.
    QToolTip::hideText();
    const QPoint shortCell = table->visualItemRect(table->item(0, 2)).center();
    QHelpEvent shortHelp(QEvent::ToolTip, shortCell, table->viewport()->mapToGlobal(shortCell));
    QApplication::sendEvent(table->viewport(), &shortHelp);
    EXPECT_FALSE(QToolTip::isVisible());

    AdminRoomsPane rooms(ada.models(), [](const std::string&) {});
    rooms.resize(980, 640);
    rooms.show();
    ASSERT_TRUE(testing::eventually([&] { return rooms.rooms().size() == 1; }));
    settle();
    auto* shown = rooms.findChild<QLabel*>("topic");
    ASSERT_TRUE(shown->isVisible());
    EXPECT_LE(shown->height() / shown->fontMetrics().lineSpacing(), OutsideText::paragraphBounds.lines + 1);
    auto* owner = rooms.findChild<QLabel*>("owner");
    // Maps the lower edge of the owner's label into the pane. A topic that took its full height
    // would push that edge below the pane's bottom and the owner out of sight.
    EXPECT_LT(owner->mapTo(&rooms, QPoint(0, owner->height())).y(), rooms.height());
    testing::saveScreenshots(audit, "admin-audit-long-details");
    testing::saveScreenshots(rooms, "admin-rooms-long-topic");
}

// Waits until the runner has answered and the pane's reload shows what `reloaded` looks for.
template <class Pane> void actedAndReloaded(Pane& pane, const std::function<bool()>& reloaded) {
    // Works for a pane of whatever type, as long as it has runner(). It does not count queries, so
    // a message left from the last action could pass at once: reloaded must look for something
    // that is not yet true before the click, such as a new status or the expected error.
    ASSERT_TRUE(testing::eventually([&] {
        return !pane.runner().busy() && (pane.runner().message() || pane.runner().error()) && reloaded();
    }));
    settle();
}

// Finds by name among the children that would show. findChild returns the first match even when it
// is hidden, and a detail may hold the same name more than once. Null means that none shows, which
// tests also use to check that a field is absent. Look a child up again after a reload rather than
// keeping the pointer.
template <class T> T* shownChild(const QWidget& parent, const QString& name) {
    for (T* found : parent.findChildren<T*>(name)) {
        if (found->isVisibleTo(&parent)) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(ContentPanesTest, PicturesApproveTurnDownAndTheStarterBox) {
    const int64_t grace = server.account("Grace")->number;
    testing::LoopbackContent& content = server.admin().content;
    // One upload for each status. The first also has markup for an owner and a file address for
    // its picture, the second a height of 0 and no name, and the third a long unbroken owner.
    content.media = {
        {.info = {.id = "p1",
                  .kind = "prop",
                  .width = 128,
                  .height = 128,
                  .bytes = 18'000,
                  .status = "pending",
                  .url = "file:///etc/passwd"},
         .owner = "<b>x</b><img src=x>",
         .ownerNumber = grace,
         .uploadedAt = 1'700'000'000'000,
         .name = "Top Hat",
         .emoji = "\U0001F3A9"},
        {.info = {.id = "p2", .kind = "prop", .width = 64, .height = 0, .bytes = 9'000, .status = "approved"},
         .owner = "Grace",
         .ownerNumber = grace,
         .uploadedAt = 1'700'000'100'000,
         .holders = 1},
        {.info = {.id = "b1",
                  .kind = "backdrop",
                  .width = 1600,
                  .height = 900,
                  .bytes = 1'234'567,
                  .status = "rejected"},
         .owner = "someone_with_a_remarkably_long_unbroken_screen_name_indeed",
         .ownerNumber = 7,
         .uploadedAt = 1'700'000'200'000,
         .rooms = {"Lounge"}},
    };
    // Plonko comes first but has no pictures waiting, so it gets no banner. Banners are numbered
    // by what is shown, not by place in this list, which makes Velmorin Social banner0.
    content.appsWaiting = {
        {.app = "plonko", .name = "Plonko", .pictures = 0},
        {.app = "social", .name = "Velmorin Social", .pictures = 2, .url = "https://social.example/review"}};
    signOn(ada, "Ada", "op-secret-7");
    // A copy of the session's models, with openApp replaced so that a click is written down here.
    // It has to be replaced before the pane is made from it.
    AdminModels models = ada.models();
    std::vector<std::pair<std::string, std::string>> opened;
    models.openApp = [&](const std::string& app, const std::string& link) { opened.emplace_back(app, link); };
    std::vector<std::string> shown;
    AdminPicturesPane pane(models, [&](const std::string& member) { shown.push_back(member); });
    pane.resize(980, 640);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.media().size() == 3; }));
    settle();
    EXPECT_EQ(pane.selection(), "p1");
    // One banner, for the app with pictures, and its button opens the app's review page.
    EXPECT_EQ(pane.findChild<QWidget*>("banner1"), nullptr);
    EXPECT_EQ(shownText(pane.findChild<QWidget*>("banner0")->findChild<QLabel*>("bannerText")),
              "2 pictures waiting on Velmorin Social");
    pane.findChild<QWidget*>("banner0")->findChild<QPushButton*>("review")->click();
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{
                          {"social", "https://social.example/review"}}));
    // A member's markup is shown as typed; a file address keeps the placeholder.
    EXPECT_EQ(shownText(shownChild<QLabel>(pane, "owner")), "<b>x</b><img src=x>");
    EXPECT_EQ(shownChild<QLabel>(pane, "owner")->textFormat(), Qt::PlainText);
    EXPECT_EQ(shownText(shownChild<QLabel>(pane, "use")),
              "Prop \u201CTop Hat\u201D \U0001F3A9 \u00B7 0 people have it");
    shownChild<QPushButton>(pane, "viewOwner")->click();
    EXPECT_EQ(shown, (std::vector<std::string>{std::to_string(grace)}));
    testing::saveScreenshots(pane, "admin-pictures-pane");

    // A refused turn-down keeps the reason; a taken one empties it.
    shownChild<QLineEdit>(pane, "reason")->setText(QStringLiteral("Not a hat"));
    // Prepared for this kind of action alone and for one use, so the approval that follows and the
    // later turn-down get the server's ordinary answer.
    server.admin().answerNext<client::AdminActionMessage>("rejectMedia", server::Error{.message = "Busy."});
    shownChild<QPushButton>(pane, "turnDown")->click();
    actedAndReloaded(pane, [&] { return pane.runner().error() == "Busy."; });
    // The answer also brings a reload, after which the field is looked up again. It may not be
    // there at once, so the test waits for it before reading the text.
    ASSERT_TRUE(testing::eventually([&] { return shownChild<QLineEdit>(pane, "reason") != nullptr; }));
    EXPECT_EQ(shownChild<QLineEdit>(pane, "reason")->text(), "Not a hat");
    EXPECT_EQ(pane.reason(), "Not a hat");
    // With a reason typed for turning it down, Return approves nothing: the one approval the server hears
    // is the click's, which it hears after anything Return would have sent.
    QTest::keyClick(shownChild<QLineEdit>(pane, "reason"), Qt::Key_Return);

    // Approved, then the approved prop goes into the starter box.
    shownChild<QPushButton>(pane, "approve")->click();
    actedAndReloaded(pane, [&] { return pane.media().front().info.status == "approved"; });
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "approveMedia", .text = "p1"}));
    const std::vector<AdminAction> sent = actions();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const AdminAction& action) { return action.kind == "approveMedia"; }),
              1);
    // Approving does not use the reason, so it stays. The same text then goes out with the
    // turn-down of p2 below, and that empties it.
    EXPECT_EQ(pane.reason(), "Not a hat");
    shownChild<QPushButton>(pane, "starter")->click();
    actedAndReloaded(pane, [&] { return pane.media().front().starter == true; });
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "addStarterProp", .text = "p1"}));

    // p2 was already approved when it was loaded. An approved upload can still be turned down,
    // while a turned-down one offers neither choice.
    pane.select("p2");
    settle();
    shownChild<QPushButton>(pane, "turnDown")->click();
    actedAndReloaded(pane, [&] { return pane.media()[1].info.status == "rejected"; });
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "rejectMedia", .reason = "Not a hat", .text = "p2"}));
    EXPECT_EQ(pane.reason(), "");
    // A turned-down upload can be neither approved nor turned down again.
    EXPECT_EQ(shownChild<QLineEdit>(pane, "reason"), nullptr);
    EXPECT_EQ(pane.selection(), "p2");

    // A failed load says why; an empty answer says "No Pictures".
    server.admin().answerNext<client::AdminQueryMessage>("media",
                                                         server::Error{.message = "The pictures are away."});
    pane.load();
    ASSERT_TRUE(testing::eventually([&] { return pane.failure().has_value(); }));
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("failure")), "The pictures are away.");
    EXPECT_FALSE(pane.findChild<EmptyState*>("noPictures")->isVisibleTo(&pane));
    // The banners come from the same load as the pictures, so a failed one takes them away too.
    EXPECT_EQ(pane.findChild<QWidget*>("banner0"), nullptr);
    testing::saveScreenshots(pane, "admin-pictures-pane-error");
    content.media.clear();
    content.appsWaiting.clear();
    pane.load();
    // The failure has to go before the empty states are read, since the pane says "No Pictures"
    // only for an answer that is really empty. The list and the detail each have a placeholder of
    // their own.
    ASSERT_TRUE(testing::eventually([&] { return !pane.failure().has_value(); }));
    EXPECT_TRUE(pane.findChild<EmptyState*>("noPictures")->isVisibleTo(&pane));
    EXPECT_TRUE(pane.findChild<EmptyState*>("selectPicture")->isVisibleTo(&pane));
}

TEST_F(ContentPanesTest, ARefusalForAPictureThatWentAwayIsNotShownUnderTheNext) {
    testing::LoopbackContent& content = server.admin().content;
    // Both are pending, so whichever is chosen has a Reason field and a turn-down button. The pane
    // starts on p1, the one taken away from the server below.
    for (const char* id : {"p1", "p2"}) {
        content.media.push_back(
            {.info = {.id = id, .kind = "prop", .width = 64, .height = 64, .status = "pending"},
             .owner = "Grace",
             .ownerNumber = server.account("Grace")->number,
             .uploadedAt = 1'700'000'000'000});
    }
    signOn(ada, "Ada", "op-secret-7");
    AdminPicturesPane pane(ada.models(), [](const std::string&) {});
    pane.resize(980, 640);
    pane.show();
    ASSERT_TRUE(testing::eventually([&] { return pane.media().size() == 2; }));
    settle();
    shownChild<QLineEdit>(pane, "reason")->setText(QStringLiteral("Not a hat"));
    // Another operator removed it meanwhile.
    content.media.erase(content.media.begin());
    shownChild<QPushButton>(pane, "turnDown")->click();
    // The pane still showed p1 when the button was clicked, so the server refuses an id it no
    // longer has. The reload that follows leaves p2 alone in the list, and the choice passes to
    // it.
    ASSERT_TRUE(testing::eventually([&] { return pane.media().size() == 1 && !pane.runner().busy(); }));
    settle();
    EXPECT_EQ(pane.selection(), "p2");
    auto* line = pane.findChild<QWidget*>("actionRefusal");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(&pane));
    EXPECT_EQ(shownText(line->findChild<QWidget*>("error")->findChild<QLabel*>("text")), "No such picture.");
    // The search covers the detail alone. It now belongs to p2, and an error inside it would read
    // as if p2 had been refused; the refusal stands in the pane's own line instead.
    EXPECT_EQ(shownChild<QWidget>(*pane.findChild<QWidget*>("pictureDetail"), "error"), nullptr);
    // The reason is the pane's, still in its field for the next upload.
    EXPECT_EQ(shownChild<QLineEdit>(pane, "reason")->text(), "Not a hat");
}

TEST_F(ContentPanesTest, GalleryPolicyDecisionsAndLink) {
    const int64_t grace = server.account("Grace")->number;
    // The id is built from name before name is moved from. Braced initialisers run in the order
    // they are written, so moving the name's line above the id's would leave the id with whatever
    // the moved-from string still holds.
    auto item = [&](std::string share, std::string kind, std::string name, std::string status) {
        return GalleryItem{.share = std::move(share),
                           .kind = std::move(kind),
                           .id = "pkg." + name,
                           .name = std::move(name),
                           .sharer = "Grace",
                           .bytes = 48'000,
                           .status = std::move(status)};
    };
    // The first share waits for a decision and has no page yet; the second has an id with a slash
    // in it and an open report; the third has a long unbroken name.
    server.admin().content.gallery = {
        {.item = item("s1", "skin", "Pixel", "waiting"), .sharerNumber = grace},
        {.item = item("../x", "sounds", "Chimes", "public"), .sharerNumber = grace, .openReports = 1},
        {.item = item("s3", "skin", "a_skin_name_that_goes_on_and_on_without_any_break_at_all", "public"),
         .sharerNumber = grace},
    };
    server.admin().server.galleryApprovalMode = "reported";
    signOn(ada, "Ada", "op-secret-7");
    AdminGalleryPane pane(ada.models(), [](const std::string&) {});
    pane.resize(980, 640);
    pane.show();
    // The shares and the policy come from two queries, "gallery" and "server", that can be
    // answered in either order, so both are waited for.
    ASSERT_TRUE(testing::eventually([&] { return pane.shares().size() == 3 && pane.mode() == "reported"; }));
    settle();
    auto* policy = pane.findChild<QComboBox*>("policy");
    EXPECT_TRUE(policy->isVisibleTo(&pane));
    EXPECT_EQ(policy->currentIndex(), 1);
    // The chosen share is still waiting, so there is no public page for a link to lead to.
    EXPECT_EQ(shownChild<QPushButton>(pane, "galleryLink"), nullptr);
    testing::saveScreenshots(pane, "admin-gallery-pane");

    // Approved: public, with its page in the gallery on the signed-on host, the id escaped.
    shownChild<QPushButton>(pane, "approve")->click();
    actedAndReloaded(pane, [&] { return pane.shares().front().item.status == "public"; });
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "approveShare", .target = "s1"}));
    pane.select("../x");
    settle();
    ASSERT_NE(shownChild<QPushButton>(pane, "galleryLink"), nullptr);
    // The slash in "../x" becomes %2F, so the id stays a single part of the path. Left as it was,
    // the dots and the slash would lead out of the gallery's folder.
    EXPECT_EQ(shownChild<QPushButton>(pane, "galleryLink")->toolTip(), "https://127.0.0.1/gallery/..%2Fx");
    EXPECT_EQ(shownText(shownChild<QLabel>(pane, "reports")), "1 open report about it, under Reports.");

    // A refused take-down keeps the reason; a taken one empties it.
    shownChild<QLineEdit>(pane, "reason")->setText(QStringLiteral("Stolen"));
    server.admin().answerNext<client::AdminActionMessage>("takeDownShare", server::Error{.message = "Busy."});
    shownChild<QPushButton>(pane, "takeDown")->click();
    actedAndReloaded(pane, [&] { return pane.runner().error() == "Busy."; });
    EXPECT_EQ(pane.reason(), "Stolen");
    // The prepared refusal was used up by the first click, so the same button with the same kept
    // reason now gets through.
    shownChild<QPushButton>(pane, "takeDown")->click();
    actedAndReloaded(pane, [&] { return pane.shares()[1].item.status == "removed"; });
    EXPECT_EQ(actions().back(), (AdminAction{.kind = "takeDownShare", .target = "../x", .reason = "Stolen"}));
    EXPECT_EQ(pane.reason(), "");
    EXPECT_EQ(shownChild<QLineEdit>(pane, "reason"), nullptr);
    EXPECT_EQ(shownText(shownChild<QLabel>(pane, "why")), "Why: Stolen");

    // The policy asks for the password: cancelled, nothing is sent and the picker keeps the policy.
    const std::size_t sent = actions().size();
    // Sets the index as a pick would and then sends activated by hand, since setting it from code
    // does not. The picker is back at 1 while the sheet is still open: it shows the policy in
    // force, not the one asked for.
    policy->setCurrentIndex(2);
    emit policy->activated(2);
    EXPECT_EQ(policy->currentIndex(), 1);
    auto* sheet = pane.findChild<AdminPasswordSheet*>("adminPasswordSheet");
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    settle();
    EXPECT_EQ(actions().size(), sent);
    EXPECT_EQ(policy->currentIndex(), 1);
    // The picker still stands at 1 here and only the signal carries the 2. The policy sent is
    // "off", so the pane goes by the signal's index and not by the picker's own.
    emit policy->activated(2);
    sheet = pane.findChild<AdminPasswordSheet*>("adminPasswordSheet");
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QLineEdit*>("password")->setText(QStringLiteral("op-secret-7"));
    sheet->findChild<QPushButton*>("confirm")->click();
    ASSERT_TRUE(testing::eventually([&] { return pane.mode() == "off"; }));
    EXPECT_EQ(actions().back().kind, "galleryApproval");
    EXPECT_EQ(actions().back().text, "off");
    settle();
    // The picker moves once the server reports the new policy: "reported" was index 1 and "off" is
    // index 2.
    EXPECT_EQ(policy->currentIndex(), 2);

    // Failed loads: the shares say why, the picker hides.
    server.admin().answerNext<client::AdminQueryMessage>("gallery",
                                                         server::Error{.message = "The gallery is shut."});
    server.admin().answerNext<client::AdminQueryMessage>("server", server::Error{.message = "No."});
    pane.load();
    // Two refusals are prepared because one load sends both queries. The failure text comes from
    // the shares, while a refused "server" query shows as a missing mode.
    ASSERT_TRUE(testing::eventually([&] { return pane.failure().has_value() && !pane.mode(); }));
    EXPECT_EQ(shownText(pane.findChild<QLabel*>("failure")), "The gallery is shut.");
    // Without a known policy a visible picker would have to show one that may not be in force, so
    // it is hidden.
    EXPECT_FALSE(policy->isVisibleTo(&pane));
    EXPECT_FALSE(pane.findChild<EmptyState*>("nothingShared")->isVisibleTo(&pane));
    testing::saveScreenshots(pane, "admin-gallery-pane-error");
}

TEST_F(ContentPanesTest, TheSidebarMakesTheContentPanes) {
    signOn(ada, "Ada", "op-secret-7");
    AdminModels models = ada.models();
    AdminPaneContext context{.models = models, .showMember = [](const std::string&) {}, .initialSearch = {}};
    for (const auto& [pane, name] :
         std::vector<std::pair<AdminPane, QString>>{{AdminPane::rooms, "roomsPane"},
                                                    {AdminPane::media, "picturesPane"},
                                                    {AdminPane::gallery, "galleryPane"},
                                                    {AdminPane::problems, "problemsPane"},
                                                    {AdminPane::audit, "auditPane"}}) {
        // The unique_ptr owns the widget that make returns and deletes it before the next one is
        // made. The object name tells the panes apart, so a row that makes another's pane is
        // caught.
        std::unique_ptr<QWidget> made(AdminPanes::row(pane).make(context));
        EXPECT_EQ(made->objectName(), name);
    }

    // In the window, "View Member" sends the operator to the Members pane with the owner's number.
    memberRoom("Tabletop");
    AdminWindow window(models);
    window.select(AdminPane::rooms);
    auto* rooms = qobject_cast<AdminRoomsPane*>(window.detail());
    ASSERT_NE(rooms, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return rooms->rooms().size() == 1; }));
    // The click leads the window to another pane, so the pointer to the Rooms pane is not used
    // after this.
    rooms->findChild<QPushButton*>("viewMember")->click();
    settle();
    EXPECT_EQ(window.pane(), AdminPane::members);
    EXPECT_EQ(window.memberToShow(), std::to_string(server.account("Grace")->number));
}

} // namespace
} // namespace velmorin
