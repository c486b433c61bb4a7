// The room editing sheets driven as their members would against the loopback server: the room
// settings as owner and as co-owner (rename, update, people, delete), the category picker, the New
// Room sheet and the door sheet, with what the server got checked in order; the sheets follow a
// renamed room and build door lists from the doors the session knows when saving. And the pictures
// of every sheet at 1x and 2x.
#include "app/frame/window_registry.hpp"
#include "app/rooms/category_picker.hpp"
#include "app/rooms/door_sheet.hpp"
#include "app/rooms/new_room_rules.hpp"
#include "app/rooms/new_room_sheet.hpp"
#include "app/rooms/room_settings_sheet.hpp"
#include "app/rooms/room_toolbar.hpp"
#include "app/rooms/room_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/picture_test_support.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;
using testing::LoopbackServer;
using testing::LoopbackServerOptions;
using testing::Member;

// 66 characters without a space, so a label can't wrap it at a word boundary.
const std::string longName = "Bartholomew" + std::string(40, 'x') + "TheUnbrokenName";

// Ada owns "Den" (Games) and stands in it; Grace is its co-owner. Garden, Attic and a scratch room of
// "User Rooms" are elsewhere in the directory.
class RoomSheetsTest : public ::testing::Test {
protected:
    // Everything on the server is in place before the members sign on, so their sessions start
    // from these rooms and categories. The keychain is swapped for one in memory first, which
    // keeps the tests out of the system's own.
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "lovelace");
        server.addAccount("Grace", "hopper");
        LoopbackServer::Room& den = server.addRoom("Den", "Games", "Board games");
        den.info.owner = "Ada";
        // Owner powers are decided by account number, so the owner's name alone wouldn't give Ada
        // the owner's controls.
        den.info.ownerNumber = server.account("Ada")->number;
        den.info.canEdit = true;
        den.info.doors = std::vector<Door>{
            Door{.id = "door7", .x = 0.8, .y = 0.2, .width = 0.15, .height = 0.4, .target = "Garden"},
            Door{.id = "door9", .x = 0.1, .y = 0.2, .width = 0.1, .height = 0.3, .target = "Attic"}};
        den.people.coOwners = {"Grace"};
        den.people.removed = {{"zed", 1}, {"Bob", 2}};
        server.addRoom("Garden", "Music", "Outside");
        server.addRoom("attic", "Member Rooms");
        server.addRoom("Scratch", "User Rooms");
        server.setTopicCategories({"Games", "Music"});
        // The order matters: Ada becomes connection 1 and Grace connection 2, which the constants
        // below the class count on.
        signOn(ada, "Ada", "lovelace");
        signOn(grace, "Grace", "hopper");
        host.resize(600, 500);
        host.show();
    }

    // Signs a member on and waits for it to finish. The helper returns void because a fatal
    // assertion needs that, and a failure here ends only the helper, not the test that called it.
    void signOn(Member& member, const std::string& name, const std::string& password) {
        member->signOn({.host = "127.0.0.1", .port = server.port(), .name = name, .password = password});
        ASSERT_TRUE(eventually([&] { return member->state() == ChatClient::State::signedOn; }));
    }

    // Joins and waits until the session holds the room, which it keys by the name in small
    // letters. It has to come before joined() is called for that room.
    void enter(Member& member, const std::string& room) {
        member->rooms().join(room);
        ASSERT_TRUE(eventually([&] { return member->rooms().rooms().contains(unicode::lowercased(room)); }));
    }

    RoomSettingsSheet::Models settingsModels(Member& member) {
        return {.rooms = member->rooms(),
                .account = member->account(),
                .operators = member->operators(),
                .uploads = member->uploads(),
                .server = ServerCapabilities::of(member->connectionStatus())};
    }

    // Stands for a server with none of the optional features: each feature asked about is answered
    // with no. Sheets opened with it have no category picker and offer only the built-in
    // backdrops.
    static ServerCapabilities without() {
        return {.supports = [](std::string_view) { return false; }, .watch = {}};
    }

    // The key must be in small letters and the room already joined, since at() doesn't tolerate a
    // missing key. The reference points into the session, so tests that need the state before a
    // change copy it.
    const RoomInfo& joined(Member& member, const std::string& key) {
        return member->rooms().rooms().at(key).info;
    }

    // Opens the settings for "Den" as the member's session has it now, so the member must be in
    // the room. The host owns the sheet; callers hold it in a QPointer, which turns null should
    // the sheet be deleted after closing.
    RoomSettingsSheet* openSettings(Member& member,
                                    std::optional<ServerCapabilities> capabilities = std::nullopt) {
        RoomSettingsSheet::Models models = settingsModels(member);
        if (capabilities) {
            models.server = *capabilities;
        }
        auto* sheet = new RoomSettingsSheet(models, joined(member, "den"), &host);
        sheet->open();
        return sheet;
    }

    // What the member's connection sent of the cases T..., in order.
    template <class... T> std::vector<ClientMessage> sent(int connection) const {
        // A message counts if it holds one of the listed types. Naming several types in one call
        // keeps their order relative to each other, which is how a rename is shown to come before
        // its update; separate calls would lose that.
        std::vector<ClientMessage> found;
        for (const auto& entry : server.received()) {
            if (entry.connection == connection && (std::holds_alternative<T>(entry.message) || ...)) {
                found.push_back(entry.message);
            }
        }
        return found;
    }
    // The same for a single type, unwrapped. std::get can't fail here because sent() has already
    // kept only messages of that type.
    template <class T> std::vector<T> sentOf(int connection) const {
        std::vector<T> found;
        for (const ClientMessage& message : sent<T>(connection)) {
            found.push_back(std::get<T>(message));
        }
        return found;
    }

    static QStringList texts(const QWidget& parent, const char* name) {
        QStringList found;
        for (const QLabel* label : parent.findChildren<QLabel*>(name)) {
            // isHidden() asks whether the label itself was hidden, so labels count even while the
            // sheet around them isn't on screen.
            if (!label->isHidden()) {
                found << label->text();
            }
        }
        return found;
    }
    static QStringList items(const QComboBox& box) {
        QStringList found;
        for (int row = 0; row < box.count(); ++row) {
            // The divider row has no text. A dash takes its place, so that expected lists show
            // where it stands.
            found << (box.itemText(row).isEmpty() ? QStringLiteral("—") : box.itemText(row));
        }
        return found;
    }

    // Members are destroyed from the bottom up: first the host with the sheets it owns, then the
    // two sessions those sheets use, then the server. Moving the host above the sessions would
    // leave sheets alive with their models gone.
    testing::DeferredDeletes deferredDeletes;
    // Announces both features the settings sheet adapts to, topic rooms for the category picker
    // and media for uploaded backdrops.
    LoopbackServer server{LoopbackServerOptions::withCapabilities({"topicRooms", "media"})};
    Member ada;
    Member grace;
    QWidget host;
};

// Connections are numbered in the order of signing on. Linus is third because he signs on inside a
// single test, after the fixture's two members.
constexpr int adaConnection = 1;
constexpr int graceConnection = 2;
constexpr int linusConnection = 3;

// The whole path of a save: the fields show the room, the people arrive on their own, and Return
// sends the rename and then the update, after which the sheet closes.
TEST_F(RoomSheetsTest, TheOwnerRenamesAndUpdatesInOrderAndTheSheetCloses) {
    enter(ada, "Den");
    QPointer<RoomSettingsSheet> sheet = openSettings(ada);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), 480);
    EXPECT_EQ(child<QLabel>(*sheet, "sheetTitle")->text(), "Den Settings");
    EXPECT_EQ(sheet->nameField().text(), "Den");
    EXPECT_TRUE(sheet->nameField().isEnabled());
    EXPECT_EQ(sheet->topicField().text(), "Board games");
    EXPECT_FALSE(sheet->lockedToggle().isChecked());
    EXPECT_EQ(sheet->scene(), "lobby");
    ASSERT_NE(sheet->categoryPicker(), nullptr);
    EXPECT_EQ(sheet->categoryPicker()->currentText(), "Games");
    // Appearing asks for the people; their lists show when the answer is in, the removed by name.
    ASSERT_TRUE(eventually([&] { return texts(*sheet, "personName").size() == 3; }));
    EXPECT_EQ(sentOf<client::GetRoomPeople>(adaConnection).at(0).room, "Den");
    EXPECT_EQ(texts(*sheet, "peopleListTitle"),
              (QStringList{"Co-owners (can change the room, and let people in or out)", "Removed for now"}));
    // The server holds the removed as zed, then Bob; the sheet sorts them by name within their own
    // list, after the co-owner.
    EXPECT_EQ(texts(*sheet, "personName"), (QStringList{"Grace", "Bob", "zed"}));
    // One button for each of the three names, the co-owner's included, because Ada owns the room.
    EXPECT_EQ(sheet->findChildren<QPushButton*>("removePerson").size(), 3);

    // Blanks are put around both the name and the topic, as the two are treated differently:
    // "Lair" is sent trimmed, " chess " as typed.
    sheet->nameField().setText(" Lair ");
    sheet->topicField().setText(" chess ");
    sheet->lockedToggle().setChecked(true);
    sheet->categoryPicker()->setCurrentIndex(sheet->categoryPicker()->findText("Music"));
    // Return presses Save.
    QTest::keyClick(&sheet->topicField(), Qt::Key_Return);
    // The null check has to come first, because the sheet may already be deleted when the
    // condition is tried again.
    ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }));
    const auto edits = sent<client::RenameRoom, client::UpdateRoom>(adaConnection);
    ASSERT_EQ(edits.size(), 2U);
    EXPECT_EQ(std::get<client::RenameRoom>(edits[0]), (client::RenameRoom{.room = "Den", .to = "Lair"}));
    // The update addresses the room as "Lair". By the time it arrives the rename has been carried
    // out, and "Den" would no longer name the room.
    EXPECT_EQ(
        std::get<client::UpdateRoom>(edits[1]),
        (client::UpdateRoom{
            .room = "Lair", .topic = " chess ", .scene = "lobby", .locked = true, .category = "Music"}));
    // The room is Ada's under its new name, with doors elsewhere following.
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().contains("lair"); }));
    // The old key still leads to the room after the rename, so whatever remembers "den" can find
    // "lair".
    EXPECT_EQ(ada->rooms().currentRoomKey("den"), "lair");
}

TEST_F(RoomSheetsTest, AfterARenameWhoseUpdateFailedASecondSaveUpdatesTheRenamedRoom) {
    // Set before Ada joins, so that her session knows an uploaded backdrop when the end of the
    // test presses the button that goes back to a built-in one.
    server.room("Den")->info.backdrop = "b1";
    server.room("Den")->info.backdropURL = "https://media.example.invalid/b1.jpg";
    enter(ada, "Den");
    QPointer<RoomSettingsSheet> sheet = openSettings(ada);
    // Only the next update is refused. The rename sent before it succeeds, which leaves the save
    // half done.
    server.refuseNext<client::UpdateRoom>("That topic isn't allowed.");
    sheet->nameField().setText("Lair");
    child<QPushButton>(*sheet, "save")->click();
    ASSERT_TRUE(eventually([&] { return sheet->errorLine().isVisible(); }));
    EXPECT_EQ(sheet->errorLine().text(), "That topic isn't allowed.");
    // The second save has to start from the renamed room, so the test waits until the rename has
    // reached Ada's session.
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().contains("lair"); }));

    child<QPushButton>(*sheet, "save")->click();
    ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }));
    const auto edits = sent<client::RenameRoom, client::UpdateRoom>(adaConnection);
    // The refused update counts as well, since the server records what arrives whatever it
    // answers: one rename and two updates.
    ASSERT_EQ(edits.size(), 3U);
    EXPECT_EQ(std::get<client::RenameRoom>(edits[0]).room, "Den");
    EXPECT_EQ(std::get<client::UpdateRoom>(edits[1]).room, "Lair");
    // No second rename: the name is the room's own now.
    EXPECT_EQ(std::get<client::UpdateRoom>(edits[2]).room, "Lair");
    EXPECT_EQ(std::get<client::UpdateRoom>(edits[2]).category, std::nullopt);

    // The backdrop rows of a sheet opened before the rename reach the renamed room too.
    RoomSettingsSheet::Models models = settingsModels(ada);
    // Building the room by hand under its old name gives the state of a sheet that missed the
    // rename. The owner's number is copied from the real room so that Ada still counts as its
    // owner.
    auto* stale = new RoomSettingsSheet(
        models, RoomInfo{.name = "Den", .ownerNumber = joined(ada, "lair").ownerNumber}, &host);
    stale->open();
    child<QPushButton>(*stale, "backdropUseBuiltIn")->click();
    ASSERT_TRUE(eventually([&] { return !sentOf<client::SetBackdrop>(adaConnection).empty(); }));
    EXPECT_EQ(sentOf<client::SetBackdrop>(adaConnection).at(0).room, "Lair");
    // The first request came from the first sheet, under "Den". The second is the stale sheet's
    // own and must already name "Lair".
    ASSERT_TRUE(eventually([&] { return sentOf<client::GetRoomPeople>(adaConnection).size() == 2; }));
    EXPECT_EQ(sentOf<client::GetRoomPeople>(adaConnection).at(1).room, "Lair");
    stale->close();
}

TEST_F(RoomSheetsTest, APictureChosenAfterARenameBecomesTheRenamedRoomsBackdrop) {
    QTemporaryDir folder;
    const QString path = folder.filePath("harbour.png");
    QProcess convert;
    // Draws a 640 by 400 gradient with ImageMagick's convert, which must be installed on the
    // machine running the test. The picture goes into the temporary folder and disappears with it.
    convert.start("convert", {"-size", "640x400", "gradient:navy-orange", path});
    ASSERT_TRUE(convert.waitForFinished(60'000) && convert.exitCode() == 0)
        << convert.readAllStandardError().toStdString();
    enter(ada, "Den");
    QPointer<RoomSettingsSheet> sheet = openSettings(ada);
    // As in the test before, refusing the update leaves the sheet open on a room that has just
    // changed its name.
    server.refuseNext<client::UpdateRoom>("Try again later.");
    sheet->nameField().setText("Lair");
    child<QPushButton>(*sheet, "save")->click();
    ASSERT_TRUE(eventually([&] { return sheet->errorLine().isVisible(); }));
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().contains("lair"); }));

    // The same sheet, still open, uploads to the room under its new name.
    server.answerNext<client::UploadPart>(
        server::MediaUploaded{.media = MediaInfo{.id = "b7", .kind = "backdrop"}});
    // The answer prepared above gives the upload the id "b7". Finding that id in the later
    // backdrop request shows that the sheet used the server's answer.
    child<QPushButton>(*sheet, "backdropChoose")->click();
    auto* chooser = sheet->findChild<QFileDialog*>("backdropChooser");
    ASSERT_NE(chooser, nullptr);
    chooser->selectFile(path);
    // QFileDialog makes accept() protected, while QDialog has it public. The cast gets past that,
    // and the virtual call still runs the file dialog's own version.
    static_cast<QDialog*>(chooser)->accept();
    // The backdrop request can only follow the upload's answer, so waiting for it covers both
    // steps.
    ASSERT_TRUE(eventually([&] { return !sentOf<client::SetBackdrop>(adaConnection).empty(); }));
    EXPECT_EQ(sentOf<client::SetBackdrop>(adaConnection).at(0),
              (client::SetBackdrop{.room = "Lair", .media = std::optional<std::string>("b7")}));
    EXPECT_EQ(sentOf<client::UploadPart>(adaConnection).at(0).kind, "backdrop");
}

// A rename and an update are two requests, and the second depends on the first. If the rename is
// refused the update isn't sent, and the sheet stays open for another try.
TEST_F(RoomSheetsTest, AFailedRenameStopsTheSaveAndBlanksOrTheSameNameSendNoRename) {
    enter(ada, "Den");
    server.addRoom("Garden2", "Music");
    QPointer<RoomSettingsSheet> sheet = openSettings(ada, without());
    EXPECT_EQ(sheet->categoryPicker(), nullptr);
    // Without pictures the backdrop is the five built-in scenes.
    EXPECT_EQ(items(*child<QComboBox>(*sheet, "backdropPicker")),
              (QStringList{"Lobby", "Rooftop", "Terminal", "Lounge", "Arcade"}));
    // The server compares names without regard to letter case, so "garden" collides with the
    // existing "Garden".
    sheet->nameField().setText("garden");
    child<QPushButton>(*sheet, "save")->click();
    ASSERT_TRUE(eventually([&] { return sheet->errorLine().isVisible(); }));
    EXPECT_EQ(sheet->errorLine().text(), "There's already a room called garden.");
    EXPECT_TRUE(sentOf<client::UpdateRoom>(adaConnection).empty());

    // Trimmed, this is the room's own name again, so the second save goes straight to the update.
    sheet->nameField().setText("\tDen  ");
    // Row 4, counted from zero, is Arcade, which is sent as "arcade".
    child<QComboBox>(*sheet, "backdropPicker")->setCurrentIndex(4);
    child<QPushButton>(*sheet, "save")->click();
    ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }));
    // The single rename is the refused one from the first save.
    EXPECT_EQ(sentOf<client::RenameRoom>(adaConnection).size(), 1U);
    // The expected update has no category, as there was no picker to change it with.
    EXPECT_EQ(
        sentOf<client::UpdateRoom>(adaConnection).at(0),
        (client::UpdateRoom{.room = "Den", .topic = "Board games", .scene = "arcade", .locked = false}));
}

TEST_F(RoomSheetsTest, PeopleAreLetInAndTakenOffAndARefusalKeepsTheTypedName) {
    enter(ada, "Den");
    QPointer<RoomSettingsSheet> sheet = openSettings(ada);
    ASSERT_TRUE(eventually([&] { return texts(*sheet, "personName").size() == 3; }));
    auto* allow = child<QPushButton>(*sheet, "allowIn");
    auto* makeCoOwner = child<QPushButton>(*sheet, "makeCoOwner");
    // An ordinary space and the ideographic space U+3000 both count as blank, so neither button
    // can be pressed.
    sheet->newNameField().setText(" \u3000");
    EXPECT_FALSE(allow->isEnabled());
    EXPECT_FALSE(makeCoOwner->isEnabled());

    sheet->newNameField().setText(" Grace ");
    allow->click();
    // The field empties only once the server has accepted the change. The people are then shown
    // anew, with Grace as the fourth name because she is now both co-owner and allowed in.
    ASSERT_TRUE(eventually([&] { return sheet->newNameField().text().isEmpty(); }));
    ASSERT_TRUE(eventually([&] { return texts(*sheet, "personName").size() == 4; }));
    // The allowed list takes its place between the co-owners and the removed.
    EXPECT_EQ(texts(*sheet, "peopleListTitle").at(1), "Allowed in while locked");

    // A member can also be given as "#" and the account number. The sheet passes that on as typed
    // and leaves it to the server to find the account.
    sheet->newNameField().setText("#" + QString::number(server.account("Grace")->number));
    makeCoOwner->click();
    ASSERT_TRUE(eventually([&] { return sheet->newNameField().text().isEmpty(); }));
    sheet->newNameField().setText("nobody");
    makeCoOwner->click();
    ASSERT_TRUE(eventually([&] { return sheet->errorLine().isVisible(); }));
    EXPECT_EQ(sheet->errorLine().text(), "There's no member called nobody.");
    EXPECT_EQ(sheet->newNameField().text(), "nobody");

    // "Remove" in the removed list lets Bob back; an access change clears the last refusal at once.
    QPushButton* letBack = nullptr;
    // The remove buttons share one object name, so the accessible name, which includes the person,
    // tells them apart.
    for (QPushButton* button : sheet->findChildren<QPushButton*>("removePerson")) {
        if (button->accessibleName() == "Remove Bob") {
            letBack = button;
        }
    }
    ASSERT_NE(letBack, nullptr);
    letBack->click();
    // Checked without waiting: the old refusal has to go when the button is pressed, not when the
    // answer comes.
    EXPECT_FALSE(sheet->errorLine().isVisible());
    ASSERT_TRUE(eventually([&] { return !texts(*sheet, "personName").contains("Bob"); }))
        << texts(*sheet, "personName").join(u',').toStdString();
    // "nobody" was still in the field from the refused change. The next change that succeeds
    // clears it, even though that change came from a list.
    EXPECT_TRUE(eventually([&] { return sheet->newNameField().text().isEmpty(); }));

    // The typed " Grace " is sent trimmed, and the refused "nobody" is in the list too, as it did
    // reach the server.
    std::vector<client::RoomAccess> expected{
        {.room = "Den", .name = "Grace", .change = "allow"},
        {.room = "Den", .name = "#" + std::to_string(server.account("Grace")->number), .change = "coOwner"},
        {.room = "Den", .name = "nobody", .change = "coOwner"},
        {.room = "Den", .name = "Bob", .change = "unremove"},
    };
    EXPECT_EQ(sentOf<client::RoomAccess>(adaConnection), expected);
}

TEST_F(RoomSheetsTest, ACoOwnerSeesNeitherTheOwnersControlsNorAnEmptyList) {
    enter(grace, "Den");
    // Emptied before the sheet asks for the people, so that the co-owners are the only list left
    // with a name in it.
    server.room("Den")->people.removed.clear();
    QPointer<RoomSettingsSheet> sheet = openSettings(grace);
    EXPECT_FALSE(sheet->nameField().isEnabled());
    // The disabled field explains itself, so a co-owner learns why the name can't be changed.
    EXPECT_EQ(sheet->nameField().toolTip(),
              "Only the owner can rename the room. Doors that lead here follow the new name.");
    EXPECT_EQ(sheet->findChild<QPushButton*>("makeCoOwner"), nullptr);
    EXPECT_EQ(sheet->findChild<QPushButton*>("deleteRoom"), nullptr);
    EXPECT_TRUE(child<QPushButton>(*sheet, "allowIn") != nullptr);
    ASSERT_TRUE(eventually([&] { return texts(*sheet, "personName").size() == 1; }));
    EXPECT_EQ(texts(*sheet, "peopleListTitle"),
              QStringList{"Co-owners (can change the room, and let people in or out)"});
    // Grace sees her own name among the co-owners but gets no button beside it, since only owner
    // powers give that list a change word.
    EXPECT_TRUE(sheet->findChildren<QPushButton*>("removePerson").isEmpty());
    // Escape cancels and sends nothing more.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }));
    EXPECT_TRUE(sentOf<client::UpdateRoom>(graceConnection).empty());
}

TEST_F(RoomSheetsTest, DeletingAsksFirstAndShowsEveryoneOut) {
    enter(ada, "Den");
    // Grace is in the room so that the deletion can also be seen from the side of someone who is
    // shown out.
    enter(grace, "Den");
    QPointer<RoomSettingsSheet> sheet = openSettings(ada);
    child<QPushButton>(*sheet, "deleteRoom")->click();
    QMessageBox* box = sheet->deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete Den?");
    EXPECT_EQ(box->informativeText(),
              "Everyone in it is shown out, and doors that led here disappear. This can't be undone.");
    // Cancelling changes nothing.
    box->button(QMessageBox::Cancel)->click();
    EXPECT_TRUE(sheet->isVisible());
    // Each press of the button asks again. This time the deletion is confirmed but the server
    // refuses it, which must leave the sheet open with the reason.
    child<QPushButton>(*sheet, "deleteRoom")->click();
    server.refuseNext<client::DeleteRoom>("Not now.");
    child<QPushButton>(*sheet->deleteConfirmation(), "confirmDelete")->click();
    ASSERT_TRUE(eventually([&] { return sheet->errorLine().isVisible(); }));
    EXPECT_EQ(sheet->errorLine().text(), "Not now.");
    child<QPushButton>(*sheet, "deleteRoom")->click();
    child<QPushButton>(*sheet->deleteConfirmation(), "confirmDelete")->click();
    ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }));
    ASSERT_TRUE(eventually([&] { return grace->rooms().roomClosed().contains("den"); }));
    // Two requests for three confirmations: the cancelled one sent nothing, the refused and the
    // accepted one each.
    EXPECT_EQ(sentOf<client::DeleteRoom>(adaConnection).size(), 2U);
    EXPECT_EQ(server.room("Den"), nullptr);
}

TEST_F(RoomSheetsTest, TheCategoryPickerAsksForCategoriesOnlyWhileTheSessionKnowsNone) {
    ASSERT_TRUE(eventually([&] { return !ada->rooms().topicCategories().empty(); }));
    // The session has already listed rooms by itself, so the count is taken as a starting point
    // and compared again at the end.
    const std::size_t asked = sentOf<client::ListRooms>(adaConnection).size();
    // The picker is created with a category that isn't among the topics, which must get a row of
    // its own at the end and be selected.
    std::string chosen = "Old Topic";
    CategoryPicker known(ada->rooms(), chosen, &host);
    QObject::connect(&known, &CategoryPicker::categoryChanged,
                     [&](const std::string& value) { chosen = value; });
    known.show();
    EXPECT_EQ(items(known),
              (QStringList{"Member Rooms (not in a topic)", "—", "Games", "Music", "Old Topic"}));
    EXPECT_EQ(known.currentText(), "Old Topic");
    known.setCurrentIndex(0);
    // The listener receives the row's value, not the longer words shown in it.
    EXPECT_EQ(chosen, "Member Rooms");
    // "Old Topic" had its row only because it was the choice, so the row goes when another one is
    // chosen.
    EXPECT_EQ(items(known), (QStringList{"Member Rooms (not in a topic)", "—", "Games", "Music"}));

    // Linus's list after signing on goes unanswered: his session knows no categories.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::ListRooms>().size() >= 2; }));
    // The wait above lets the lists Ada and Grace ask for on signing on arrive first. Otherwise
    // one of theirs could use up the missing answer meant for Linus.
    server.addAccount("Linus", "torvalds");
    server.answerNext<client::ListRooms>(std::nullopt);
    Member linus;
    signOn(linus, "Linus", "torvalds");
    ASSERT_TRUE(eventually([&] { return sentOf<client::ListRooms>(linusConnection).size() == 1; }));
    CategoryPicker unknown(linus->rooms(), "Member Rooms", &host);
    // Created but not yet shown, the picker has only its two fixed rows. Showing it is what sends
    // the request, and the answer brings the count to four.
    EXPECT_EQ(items(unknown), (QStringList{"Member Rooms (not in a topic)", "—"}));
    unknown.show();
    ASSERT_TRUE(eventually([&] { return unknown.count() == 4; }));
    EXPECT_EQ(sentOf<client::ListRooms>(linusConnection).size(), 2U);
    // Rebuilding the rows when the topics arrive must not disturb the selection.
    EXPECT_EQ(unknown.currentText(), "Member Rooms (not in a topic)");
    // Waited both ways: a later request of Ada's arrived, and her picker asked nothing.
    ada->rooms().loadRoomPeople("Den");
    ASSERT_TRUE(eventually([&] { return !sentOf<client::GetRoomPeople>(adaConnection).empty(); }));
    // One connection delivers its messages in order, so a list request from Ada's picker would
    // have arrived before the people request just waited for.
    EXPECT_EQ(sentOf<client::ListRooms>(adaConnection).size(), asked);
}

// A 10,000-character category arriving while the sheet is open, then chosen: the choice box and the
// note that names it cut or wrap it at the sheet's width, and the sheet keeps its width.
TEST_F(RoomSheetsTest, ALongCategoryArrivingWhileTheNewRoomSheetIsOpenLeavesItsWidth) {
    QPointer<CreateRoomSheet> sheet =
        new CreateRoomSheet({.rooms = ada->rooms(),
                             .server = ServerCapabilities::of(ada->connectionStatus()),
                             .openRoom = [](const std::string&, WindowOpening) {}},
                            &host);
    sheet->open();
    // Four rows are the members' rooms, the divider, Games and Music. Waiting for them ensures
    // that the fifth row below is the new category.
    ASSERT_TRUE(eventually([&] { return sheet->categoryPicker()->count() == 4; }));
    const std::string category = "Tech" + std::string(10'000, 'K');
    server.setTopicCategories({"Games", "Music", category});
    // The server's new categories reach the session with the answer to another list request.
    ada->rooms().listRooms();
    ASSERT_TRUE(eventually([&] { return sheet->categoryPicker()->count() == 5; }));
    sheet->categoryPicker()->setCurrentIndex(
        sheet->categoryPicker()->findData(QString::fromStdString(category)));
    ASSERT_TRUE(sheet->categoryNote().isVisible());
    QCoreApplication::processEvents();
    // Choosing the category brought the note into view, so pending events and the layout are run
    // before anything is measured.
    sheet->layout()->activate();
    EXPECT_EQ(sheet->width(), NewRoomRules::width);
    EXPECT_LE(sheet->sizeHint().width(), NewRoomRules::width);
    EXPECT_LT(sheet->height(), 700);
    sheet->close();
}

TEST_F(RoomSheetsTest, ANewRoomIsMadeAndItsWindowOpensUnderItsKey) {
    // Declared before the sheet because the callback writes to it by reference.
    std::vector<std::string> opened;
    QPointer<CreateRoomSheet> sheet = new CreateRoomSheet(
        {.rooms = ada->rooms(),
         .server = ServerCapabilities::of(ada->connectionStatus()),
         .openRoom = [&](const std::string& key, WindowOpening) { opened.push_back(key); }},
        &host);
    sheet->open();
    EXPECT_EQ(sheet->width(), 380);
    EXPECT_EQ(items(sheet->backdropPicker()),
              (QStringList{"Lobby", "Rooftop", "Terminal", "Lounge", "Arcade"}));
    EXPECT_FALSE(sheet->createButton().isEnabled());
    EXPECT_FALSE(sheet->categoryNote().isVisible());
    sheet->nameField().setText(" \t ");
    EXPECT_FALSE(sheet->createButton().isEnabled());

    // A name the server refuses keeps everything typed.
    sheet->nameField().setText(" Garden ");
    // The server receives "Garden" without its blanks and refuses it, while the field must keep
    // the text exactly as typed.
    QTest::keyClick(&sheet->nameField(), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return sheet->errorLine().isVisible(); }));
    EXPECT_EQ(sheet->errorLine().text(), "There's already a room called Garden.");
    EXPECT_EQ(sheet->nameField().text(), " Garden ");

    ASSERT_TRUE(eventually([&] { return sheet->categoryPicker()->count() == 4; }));
    // Choosing a topic brings up the note, which stays hidden for a room outside the topics.
    sheet->categoryPicker()->setCurrentIndex(sheet->categoryPicker()->findText("Music"));
    EXPECT_TRUE(sheet->categoryNote().isVisible());
    EXPECT_EQ(sheet->categoryNote().text(),
              "Listed in the Chat Rooms directory under Music, for everyone to find. Your account needs to "
              "be 7 days old.");
    // A 10,000-character category takes a few lines of the note, not the screen.
    sheet->categoryNote().setText(
        QString::fromStdString(*NewRoomRules::categoryNote("Tech" + std::string(10000, 'C'))));
    QCoreApplication::processEvents();
    EXPECT_LT(sheet->sizeHint().height(), 700);
    sheet->nameField().setText("  Jazz Cellar ");
    // Row 3 is Lounge, sent as "lounge".
    sheet->backdropPicker().setCurrentIndex(3);
    sheet->createButton().click();
    ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }));
    // The window is opened by key, not by name: "  Jazz Cellar " becomes "jazz cellar".
    EXPECT_EQ(opened, std::vector<std::string>{"jazz cellar"});
    const auto made = sentOf<client::CreateRoom>(adaConnection);
    // The refused attempt is the first of the two. It went out before a topic was chosen and so
    // carries no category.
    ASSERT_EQ(made.size(), 2U);
    EXPECT_EQ(made[0], (client::CreateRoom{.name = "Garden", .topic = "", .scene = "lobby"}));
    EXPECT_EQ(made[1], (client::CreateRoom{
                           .name = "Jazz Cellar", .topic = "", .scene = "lounge", .category = "Music"}));
    // The server put Ada in her room: no join was sent.
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().contains("jazz cellar"); }));
    EXPECT_TRUE(sentOf<client::Join>(adaConnection).empty());
    EXPECT_EQ(joined(ada, "jazz cellar").ownerNumber, server.account("Ada")->number);
}

TEST_F(RoomSheetsTest, ANewDoorWaitsForTheDirectoryAndKeepsADoorAddedMeanwhile) {
    enter(ada, "Den");
    enter(grace, "Den");
    // The directory of the sign-on is gone: the sheet's own request brings it back.
    ASSERT_TRUE(eventually([&] { return !ada->rooms().directory().empty(); }));
    // Emptying the session's directory by hand gives the state of a sheet opened before any
    // directory has arrived.
    ada->rooms().setDirectory({});
    const Door drawn{.id = "door123", .x = 0.3, .y = 0.3, .width = 0.2, .height = 0.3};
    QPointer<DoorSheet> sheet = new DoorSheet(ada->rooms(), joined(ada, "den"), drawn, true, &host);
    // Before it is opened the sheet has no destination to offer, and a door without one can't be
    // confirmed.
    EXPECT_EQ(sheet->destinationPicker().count(), 0);
    EXPECT_FALSE(sheet->confirmButton().isEnabled());
    EXPECT_EQ(sheet->removeButton(), nullptr);
    sheet->open();
    EXPECT_EQ(sheet->width(), 360);
    EXPECT_EQ(child<QLabel>(*sheet, "sheetTitle")->text(), "New Door");
    // Appearing asks for the directory; its answer picks the first destination by itself.
    ASSERT_TRUE(eventually([&] { return sheet->confirmButton().isEnabled(); }));
    // Den is left out as the room itself and Scratch as one of the "User Rooms"; capitals come
    // first, so Garden precedes attic.
    EXPECT_EQ(items(sheet->destinationPicker()), (QStringList{"Garden", "attic"}));
    EXPECT_EQ(sheet->target(), "Garden");
    EXPECT_EQ(sheet->labelField().placeholderText(), "to Garden");
    sheet->destinationPicker().setCurrentIndex(1);
    EXPECT_EQ(sheet->labelField().placeholderText(), "to attic");
    // A label of blanks is saved as no label, which is why the expected door further down has
    // none.
    sheet->labelField().setText("   ");

    // Grace, co-owner, adds a door while Ada's sheet is open.
    const Door gracesDoor{
        .id = "door555", .x = 0.5, .y = 0.1, .width = 0.1, .height = 0.1, .target = "Garden"};
    // Setting doors replaces the whole list, so Grace sends the two existing doors along with her
    // own.
    std::vector<Door> withGraces = *joined(grace, "den").doors;
    withGraces.push_back(gracesDoor);
    grace->rooms().setDoors(withGraces, "Den");
    // Ada's session must know the third door before she saves, because the sheet builds the list
    // from the session's doors at that moment and not from those it was opened with.
    ASSERT_TRUE(eventually([&] { return joined(ada, "den").doors->size() == 3; }));

    server.refuseNext<client::SetDoors>("A room can have 12 doors.");
    QTest::keyClick(&sheet->labelField(), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return sheet->errorLine().isVisible(); }));
    EXPECT_EQ(sheet->errorLine().text(), "A room can have 12 doors.");
    // After the refusal the sheet is still filled in, so pressing the button again sends the same
    // door.
    sheet->confirmButton().click();
    ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }));
    const auto saves = sentOf<client::SetDoors>(adaConnection);
    ASSERT_EQ(saves.size(), 2U);
    Door added = drawn;
    added.target = "attic";
    // The two original doors, then Grace's, then Ada's new one at the end. Without Grace's door
    // the save would have wiped out her change.
    const std::vector<Door> expected{joined(grace, "den").doors->at(0), joined(grace, "den").doors->at(1),
                                     gracesDoor, added};
    EXPECT_EQ(saves[1], (client::SetDoors{.room = "Den", .doors = expected}));
}

TEST_F(RoomSheetsTest, AnExistingDoorIsSavedAtTheEndOrRemovedKeepingTheOthersOrder) {
    enter(ada, "Den");
    ASSERT_TRUE(eventually([&] { return !ada->rooms().directory().empty(); }));
    // A copy, since the session's own list changes with each save below.
    const std::vector<Door> doors = *joined(ada, "den").doors;
    // Keeps the id of the first door but points to a room that doesn't exist, as if the
    // destination had disappeared.
    Door gone = doors[0];
    gone.target = "Nowhere";
    gone.label = "exit";
    QPointer<DoorSheet> sheet = new DoorSheet(ada->rooms(), joined(ada, "den"), gone, false, &host);
    sheet->open();
    EXPECT_EQ(child<QLabel>(*sheet, "sheetTitle")->text(), "Door to Nowhere");
    EXPECT_EQ(sheet->confirmButton().text(), "Save");
    // A target that no room of the list has is kept.
    EXPECT_EQ(sheet->target(), "Nowhere");
    // No row is selected, yet the target stays; saving without touching the picker sends "Nowhere"
    // back unchanged.
    EXPECT_EQ(sheet->destinationPicker().currentIndex(), -1);
    EXPECT_EQ(sheet->labelField().text(), "exit");
    sheet->labelField().setText(" the way out ");
    sheet->confirmButton().click();
    ASSERT_TRUE(eventually([&] { return sheet.isNull() || !sheet->isVisible(); }));
    Door saved = gone;
    saved.label = " the way out ";
    // The saved door leaves its first place and goes to the end, so door9 now comes before door7.
    EXPECT_EQ(sentOf<client::SetDoors>(adaConnection).at(0).doors, (std::vector<Door>{doors[1], saved}));

    // The removal works on the session's doors as well, so the saved order has to arrive before
    // the second sheet is used.
    ASSERT_TRUE(eventually([&] { return joined(ada, "den").doors->back().id == gone.id; }));
    QPointer<DoorSheet> removing = new DoorSheet(ada->rooms(), joined(ada, "den"), doors[1], false, &host);
    removing->open();
    ASSERT_NE(removing->removeButton(), nullptr);
    removing->removeButton()->click();
    ASSERT_TRUE(eventually([&] { return removing.isNull() || !removing->isVisible(); }));
    // With door9 removed, only the door saved before is left, still with its new label.
    EXPECT_EQ(sentOf<client::SetDoors>(adaConnection).at(1).doors, (std::vector<Door>{saved}));
}

TEST_F(RoomSheetsTest, TheRoomWindowAndTheDirectoryOpenTheirSheets) {
    enter(ada, "Den");
    WindowRegistry windows(*ada, *ada.defaults);
    RoomWindow window(SessionModels::roomWindow(*ada), *ada.defaults, windows, "den");
    window.show();
    // The settings button isn't necessarily there as soon as the window is shown, so the test
    // waits for it.
    ASSERT_TRUE(
        eventually([&] { return window.toolbar().findChild<QWidget*>("roomSettingsButton") != nullptr; }));
    auto* settings = window.toolbar().findChild<QAbstractButton*>("roomSettingsButton");
    ASSERT_NE(settings, nullptr);
    settings->click();
    // The cast shows that the window opened the settings sheet and not some other sheet.
    ASSERT_NE(qobject_cast<RoomSettingsSheet*>(window.sheet()), nullptr);
    qobject_cast<QDialog*>(window.sheet())->reject();

    // The registry opens the directory by its id, and the New Room sheet then appears as a child
    // of that window.
    auto* directoryHost = windows.open("directory");
    child<QPushButton>(*directoryHost, "newRoomButton")->click();
    auto* newRoom = directoryHost->findChild<CreateRoomSheet*>();
    ASSERT_NE(newRoom, nullptr);
    EXPECT_TRUE(newRoom->isVisible());
    newRoom->reject();
}

// Every sheet at 1x and 2x, with long unbroken names.
TEST_F(RoomSheetsTest, Pictures) {
    server.addAccount(longName, "pw");
    LoopbackServer::Room& den = *server.room("Den");
    den.people.coOwners.push_back(longName);
    den.people.allowed = {"Linus", longName};
    den.info.topic = "A topic that runs on for a while so that the field has something to hold";
    den.info.backdrop = "b1";
    den.info.backdropURL = "https://media.example.invalid/b1.jpg";
    server.addRoom(longName + "Room", "Games");
    enter(ada, "Den");
    QPointer<RoomSettingsSheet> settings = openSettings(ada);
    // Six names: two co-owners, two allowed in and two removed. Waiting for all of them keeps a
    // half-filled sheet out of the picture.
    ASSERT_TRUE(eventually([&] { return texts(*settings, "personName").size() == 6; }));
    // The error is put in directly, without a refused request, to show how a long name fits in the
    // error line.
    SheetLook::showError(settings->errorLine(),
                         Sentence::of("Refused: %1 is not a name the server takes.", {longName}));
    testing::saveScreenshots(*settings, QStringLiteral("room-settings-sheet"));
    settings->close();

    enter(grace, "Den");
    // The plain form of the sheet: no owner's controls for Grace, and a server without topic rooms
    // or media.
    QPointer<RoomSettingsSheet> plain = openSettings(grace, without());
    ASSERT_TRUE(eventually([&] { return texts(*plain, "personName").size() >= 2; }));
    testing::saveScreenshots(*plain, QStringLiteral("room-settings-sheet-co-owner"));
    plain->close();

    QPointer<CreateRoomSheet> newRoom =
        new CreateRoomSheet({.rooms = ada->rooms(),
                             .server = ServerCapabilities::of(ada->connectionStatus()),
                             .openRoom = [](const std::string&, WindowOpening) {}},
                            &host);
    newRoom->open();
    ASSERT_TRUE(eventually([&] { return newRoom->categoryPicker()->count() == 4; }));
    newRoom->nameField().setText(QString::fromStdString(longName));
    // Row 3 is Music, after the members' rooms, the divider and Games, so the picture includes the
    // category note.
    newRoom->categoryPicker()->setCurrentIndex(3);
    SheetLook::showError(newRoom->errorLine(), Sentence::of("There's already a room called %1.", {longName}));
    testing::saveScreenshots(*newRoom, QStringLiteral("room-new-room-sheet"));
    newRoom->close();

    QPointer<DoorSheet> door =
        new DoorSheet(ada->rooms(), joined(ada, "den"), joined(ada, "den").doors->front(), false, &host);
    door->open();
    // Garden, attic and the long-named room make three, so the wait ends when the destination
    // chosen next is there.
    ASSERT_TRUE(eventually([&] { return door->destinationPicker().count() >= 3; }));
    door->destinationPicker().setCurrentIndex(
        door->destinationPicker().findText(QString::fromStdString(longName + "Room")));
    testing::saveScreenshots(*door, QStringLiteral("room-door-sheet"));
    door->close();
    // A bare door with no target, to picture the sheet as it looks when a door has just been
    // drawn.
    QPointer<DoorSheet> drawn =
        new DoorSheet(ada->rooms(), joined(ada, "den"), Door{.id = "door1"}, true, &host);
    drawn->open();
    testing::saveScreenshots(*drawn, QStringLiteral("room-door-sheet-new"));
    drawn->close();
}

} // namespace
} // namespace velmorin
