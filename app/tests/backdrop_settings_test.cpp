// The backdrop rows of the room settings, driven as an owner would against the loopback server:
// choose a picture, watch it prepared and uploaded, the backdrop set with the uploaded media; refusals
// and unreadable files; the rows following the session's record of the room.
#include "app/rooms/backdrop_settings.hpp"
#include "app/rooms/backdrop_settings_rules.hpp"
#include "app/rooms/room_backdrop.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/picture_test_support.hpp"
#include "app/widgets/pictures/remote_image.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/session_messages.hpp"
#include "testing/server/loopback_server.hpp"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;
using Texts = BackdropSettingsTexts;

// Checks the rule table without any widgets: Rows::of takes the room, the upload's fraction if one
// is running, and whether there is a problem, and must return the complete state of the rows.
TEST(BackdropSettingsRules, WhatTheRowsShowInEachState) {
    // The three rooms build on each other, so each case differs by one field: no picture, then a
    // backdrop id, then the same picture still pending.
    const RoomInfo plain{.name = "Den", .scene = "lounge"};
    RoomInfo pictured = plain;
    pictured.backdrop = "b7";
    RoomInfo pending = pictured;
    pending.backdropPending = true;
    using Rows = BackdropSettingsRows;
    // The expected rows are filled in by position, so two neighbouring booleans swapped by mistake
    // would still compile. The last one, the hint, is true only in the two cases with neither a
    // picture nor a problem; a fraction of 0.4 leaves it standing but turns the controls off.
    const struct {
        const char* state;
        Rows rows;
        Rows expected;
    } cases[] = {
        {"no picture", Rows::of(plain, std::nullopt, false),
         Rows{Texts::pickerAlone, {}, false, false, Texts::choose, false, true, false, false, true}},
        {"preparing or uploading", Rows::of(plain, 0.4, false),
         Rows{Texts::pickerAlone, {}, false, false, Texts::choose, false, false, true, false, true}},
        {"problem", Rows::of(plain, std::nullopt, true),
         Rows{Texts::pickerAlone, {}, false, false, Texts::choose, false, true, false, true, false}},
        {"picture", Rows::of(pictured, std::nullopt, false),
         Rows{Texts::pickerWithPicture, Texts::pickerHelp, true, false, Texts::change, true, true, false,
              false, false}},
        {"picture waiting for approval", Rows::of(pending, std::nullopt, true),
         Rows{Texts::pickerWithPicture, Texts::pickerHelp, true, true, Texts::change, true, true, false, true,
              false}},
    };
    for (const auto& test : cases) {
        // Names the case in every failure below, since all five run through the same expectations.
        SCOPED_TRACE(test.state);
        const Rows& got = test.rows;
        const Rows& want = test.expected;
        EXPECT_EQ(got.pickerLabel, want.pickerLabel);
        EXPECT_EQ(got.pickerHelp, want.pickerHelp);
        // The remaining fields are compared in one go. A field added to the rows goes unchecked
        // until it is listed on both sides here.
        EXPECT_EQ(std::tuple(got.showsPreview, got.showsWaiting, got.chooseButton, got.showsUseBuiltIn,
                             got.controlsEnabled, got.showsProgress, got.showsProblem, got.showsHint),
                  std::tuple(want.showsPreview, want.showsWaiting, want.chooseButton, want.showsUseBuiltIn,
                             want.controlsEnabled, want.showsProgress, want.showsProblem, want.showsHint));
    }
}

TEST(BackdropSettingsRules, TheLiveRecordIsTheSessionsWhileTheMemberIsInTheRoom) {
    const RoomInfo given{.name = "Den", .scene = "lobby"};
    JoinedRooms rooms;
    // Compares addresses, not contents: with no record for the key, the caller's own object comes
    // back by reference, so it has to outlive the result.
    EXPECT_EQ(&liveRoom(rooms, "den", given), &given);
    // The map's key is the lower-case "den" while the record keeps the name "Den". The differing
    // scenes, lobby and arcade, tell which record was returned.
    rooms.emplace("den", JoinedRoom(RoomInfo{.name = "Den", .scene = "arcade"}, {}));
    EXPECT_EQ(liveRoom(rooms, "den", given).scene, "arcade");
    EXPECT_EQ(capitalised("lobby"), "Lobby");
    // Each word is treated separately and its other letters are lowered: "rOOF" becomes "Roof" and
    // "top" becomes "Top".
    EXPECT_EQ(capitalised("rOOF top"), "Roof Top");
}

TEST(RoomBackdropAddress, OnlyAParsableAddressIsLoaded) {
    // The third address opens an IPv6 bracket and never closes it, so it is present and non-empty
    // yet can't be parsed.
    const struct {
        std::optional<std::string> url;
        bool loads;
    } cases[] = {{std::nullopt, false},
                 {"", false},
                 {"https://[::1", false},
                 {"https://media.example.org/b7.jpg", true}};
    for (const auto& test : cases) {
        EXPECT_EQ(RoomBackdrop::pictureAddress(RoomInfo{.backdropURL = test.url}).has_value(), test.loads)
            << test.url.value_or("(none)");
    }
}

// Ada signed on and in the room "Den", which she owns; the server answers only what the test says.
class BackdropSettingsTest : public testing::SessionFixture {
protected:
    // Sign-on has to finish before the server is stalled, because it needs the server's own
    // answers. The room is then put straight into the client's records, with no join exchanged.
    void SetUp() override {
        SessionFixture::SetUp();
        server.addAccount("Ada", "lovelace");
        client = makeClient();
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        server.setStalled(true);
        client->rooms().setRooms(JoinedRooms{{"den", JoinedRoom(den, {})}});
        sheet = std::make_unique<QDialog>();
        auto* form = new QFormLayout(sheet.get());
        settings = new BackdropSettings(client->rooms(), client->uploads(), den, den.scene, *form, cache);
        // The sheet must really be shown: isVisible() is false for any widget whose window is
        // hidden, so the checks on the rows depend on this.
        sheet->show();
    }
    // The rows were built on the client's rooms and uploads, so the sheet goes first and the
    // client after it.
    void TearDown() override {
        sheet.reset();
        client.reset();
    }

    // The n-th message of case T that Ada sent, with its tag; waits for it.
    template <class T> std::pair<T, int64_t> sent(std::size_t n = 1) {
        // The whole list of received messages is read again on each poll, so matches are collected
        // afresh; otherwise a message seen twice would count twice. Counting starts at 1 and
        // covers everything since the test began.
        std::vector<std::pair<T, int64_t>> found;
        eventually([&] {
            found.clear();
            for (const auto& entry : server.received()) {
                if (const T* message = std::get_if<T>(&entry.message)) {
                    // A message sent without a tag is given -1.
                    found.emplace_back(*message, entry.tag.value_or(-1));
                }
            }
            return found.size() >= n;
        });
        // ASSERT macros can't be used in a function that returns a value, so a missing message is
        // recorded as a failure and an empty message with tag 0 is returned; the test carries on
        // from there.
        if (found.size() < n) {
            ADD_FAILURE() << "Ada did not send the message";
            return {};
        }
        return found[n - 1];
    }

    void choose(const QString& path) {
        // The click returns with the chooser still open, which is what lets the test find it and
        // work it on the next lines.
        child<QPushButton>(*sheet, "backdropChoose")->click();
        auto* chooser = sheet->findChild<QFileDialog*>("backdropChooser");
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
        chooser->selectFile(path);
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(chooser)->accept();
    }

    // Writes a picture of one flat colour at the given size into the temporary folder and returns
    // its path.
    QString picture(const QString& name, QSize size) {
        const QString path = folder.filePath(name);
        testing::filled(size.width(), size.height(), Qt::darkCyan).save(path, "png");
        return path;
    }

    bool shows(const char* name) { return child<QWidget>(*sheet, name)->isVisible(); }
    QString textOf(const char* name) { return child<QLabel>(*sheet, name)->text(); }

    // Members are destroyed in reverse order, so being declared first makes this one the last to
    // go, after the sheet, the cache and the client.
    testing::DeferredDeletes deferredDeletes;
    const RoomInfo den{.name = "Den", .scene = "lounge", .owner = "Ada"};
    testing::LoopbackServer server;
    std::unique_ptr<ChatClient> client;
    // Handed to the settings in SetUp, so it is declared before the sheet and outlives it.
    RemoteImages cache;
    QTemporaryDir folder;
    std::unique_ptr<QDialog> sheet;
    BackdropSettings* settings = nullptr;
};

// Follows the whole exchange: the upload, its media id passed on in SetBackdrop, the server's Ok,
// and only then the changed room that brings the preview.
TEST_F(BackdropSettingsTest, AChosenPictureIsUploadedAndSetAndShowsOnceTheRoomRecordChanges) {
    auto* picker = child<QComboBox>(*sheet, "backdropPicker");
    EXPECT_EQ(picker->currentText(), "Lounge");
    EXPECT_EQ(
        qobject_cast<QLabel*>(qobject_cast<QFormLayout*>(sheet->layout())->labelForField(picker))->text(),
        "Backdrop");
    EXPECT_TRUE(shows("backdropHint"));
    EXPECT_FALSE(shows("backdropPreview"));
    EXPECT_EQ(child<QPushButton>(*sheet, "backdropChoose")->text(), qs(Texts::choose));

    choose(picture("beach.png", QSize(3200, 1000)));
    // Preparing counts as the start of the upload: the buttons wait and the bar shows.
    EXPECT_TRUE(shows("backdropProgress"));
    EXPECT_FALSE(child<QPushButton>(*sheet, "backdropChoose")->isEnabled());

    const auto [piece, uploadTag] = sent<client::UploadPart>();
    EXPECT_EQ(piece.kind, "backdrop");
    // The reply carries the upload's tag, which ties it to that request; the id "b7" must come
    // back in the next message.
    server.send("Ada", server::MediaUploaded{.media = MediaInfo{.id = "b7", .kind = "backdrop"}}, uploadTag);
    const auto [backdrop, setTag] = sent<client::SetBackdrop>();
    EXPECT_EQ(backdrop.room, "Den");
    EXPECT_EQ(backdrop.media, std::optional<std::string>("b7"));
    server.send("Ada", server::Ok{}, setTag);
    ASSERT_TRUE(eventually([&] { return !shows("backdropProgress"); }));
    EXPECT_FALSE(shows("backdropProblem"));
    // The answer alone changes nothing: the session's record of the room still has no picture.
    EXPECT_FALSE(shows("backdropPreview"));

    RoomInfo changed = den;
    changed.backdrop = "b7";
    // The reserved .invalid domain never resolves, so the preview has to appear without the
    // picture having arrived.
    changed.backdropURL = "https://media.example.invalid/b7.jpg";
    changed.backdropPending = true;
    server.send("Ada", server::RoomChanged{.room = changed});
    ASSERT_TRUE(eventually([&] { return shows("backdropPreview"); }));
    EXPECT_EQ(child<RoomBackdrop>(*sheet, "backdropPreview")->size(), QSize(192, 120));
    EXPECT_TRUE(shows("backdropWaiting"));
    EXPECT_TRUE(
        child<RoomBackdrop>(*sheet, "backdropPreview")->findChild<QWidget*>("pendingBadge")->isVisible());
    EXPECT_FALSE(shows("backdropHint"));
    EXPECT_TRUE(shows("backdropUseBuiltIn"));
    EXPECT_EQ(child<QPushButton>(*sheet, "backdropChoose")->text(), qs(Texts::change));
    EXPECT_EQ(picker->toolTip(), qs(Texts::pickerHelp));
    EXPECT_EQ(
        qobject_cast<QLabel*>(qobject_cast<QFormLayout*>(sheet->layout())->labelForField(picker))->text(),
        "Built-in backdrop");

    // The picker edits the scene the sheet will save; the preview keeps the room's saved one.
    picker->setCurrentIndex(picker->findText("Arcade"));
    // The picker shows the capitalised "Arcade", but the value handed back is the scene's own
    // lower-case name.
    EXPECT_EQ(settings->scene(), "arcade");
    EXPECT_EQ(child<RoomBackdrop>(*sheet, "backdropPreview")->info().scene, "lounge");
}

TEST_F(BackdropSettingsTest, RefusalsShowTheirSentence) {
    choose(picture("beach.png", QSize(400, 300)));
    // The call to sent() is an argument, so it finishes waiting for the upload before the server
    // replies to it.
    server.send("Ada", server::MediaUploaded{.media = MediaInfo{.id = "b8"}},
                sent<client::UploadPart>().second);
    server.send("Ada", server::Error{.message = "Only the owner can change the backdrop."},
                sent<client::SetBackdrop>().second);
    ASSERT_TRUE(eventually([&] { return shows("backdropProblem"); }));
    EXPECT_EQ(textOf("backdropProblem"), "Only the owner can change the backdrop.");
    EXPECT_FALSE(shows("backdropProgress"));
    EXPECT_FALSE(shows("backdropHint"));
    EXPECT_TRUE(child<QPushButton>(*sheet, "backdropChoose")->isEnabled());

    // Going back to the built-in scene clears the sentence and asks with no media.
    RoomInfo pictured = den;
    pictured.backdrop = "b6";
    // Gives the room a picture through the client's records alone, so that there is one to take
    // away with the next click.
    client->rooms().setRooms(JoinedRooms{{"den", JoinedRoom(pictured, {})}});
    child<QPushButton>(*sheet, "backdropUseBuiltIn")->click();
    EXPECT_FALSE(shows("backdropProblem"));
    // Asks for the second SetBackdrop, as the first is the refused one from above and is still in
    // the server's list.
    const auto [removal, tag] = sent<client::SetBackdrop>(2);
    EXPECT_EQ(removal.media, std::nullopt);
    EXPECT_EQ(removal.room, "Den");
    server.send("Ada", server::Error{.message = "The room is locked."}, tag);
    ASSERT_TRUE(eventually([&] { return shows("backdropProblem"); }));
    EXPECT_EQ(textOf("backdropProblem"), "The room is locked.");
}

TEST_F(BackdropSettingsTest, AnUnreadableFileShowsItsProblemAndIsReportedOnceWithoutItsName) {
    choose(testing::notAPicture(folder.filePath("holiday-with-alice.png")));
    ASSERT_TRUE(eventually([&] { return shows("backdropProblem"); }));
    EXPECT_EQ(textOf("backdropProblem"),
              "\u201Choliday-with-alice.png\u201D isn't a picture Velmorin can read. Try a "
              "PNG, JPEG, HEIC, GIF, or WebP.");
    EXPECT_FALSE(shows("backdropProgress"));
    // The sentence on screen names the file, but the report sent to the server must not, since a
    // file name can be private.
    const auto note = sent<client::NoteProblem>().first;
    EXPECT_EQ(note.text.find("holiday"), std::string::npos);
    // Waited both ways: a later message proves nothing else went before it.
    client->rooms().setBackdrop(std::nullopt, "Den");
    sent<client::SetBackdrop>();
    EXPECT_EQ(server.receivedOf<client::NoteProblem>().size(), 1u);
    // The file fails while being prepared on this side, so not one piece of it is sent.
    EXPECT_TRUE(server.receivedOf<client::UploadPart>().empty());
}

TEST_F(BackdropSettingsTest, AnUploadGoesOnAndSetsTheBackdropAfterTheSheetCloses) {
    choose(picture("night.png", QSize(64, 64)));
    // Waits until the upload has reached the server before the sheet is destroyed, so the sheet
    // closes with the upload unanswered.
    const int64_t tag = sent<client::UploadPart>().second;
    sheet.reset();
    server.send("Ada", server::MediaUploaded{.media = MediaInfo{.id = "b9"}}, tag);
    // SetBackdrop still follows the late reply, so this step must not rely on the sheet or its
    // widgets being alive.
    EXPECT_EQ(sent<client::SetBackdrop>().first.media, std::optional<std::string>("b9"));
}

} // namespace
} // namespace velmorin
