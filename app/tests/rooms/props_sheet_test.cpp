// The props sheet and its wardrobe on a real session against the loopback server: dressing up with
// suggestions and wardrobe pictures and wearing them, removing from the wardrobe, a picture of the
// member's own prepared from files made by ImageMagick, uploaded and saved (also after the sheet
// closed), the server's refusals, the problem the operators are told, the toolbar's hook, and the
// sheet's pictures at 1x and 2x.
#include "app/frame/window_registry.hpp"
#include "app/rooms/props_sheet.hpp"
#include "app/rooms/room_toolbar.hpp"
#include "app/rooms/room_window.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/picture_test_support.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/uploads.hpp"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <set>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;
using testing::LoopbackServer;
using testing::Member;

const std::string hat = "\U0001F3A9";
const std::string star = "\u2B50";

// Runs ImageMagick's convert; the test fails when it does.
void convert(const QStringList& arguments) {
    // The ASSERT_ macros return from the function they stand in, so they need one that returns
    // void; this is why the path comes from picture() and not from here.
    QProcess tool;
    tool.start(QStringLiteral("convert"), arguments);
    // False both when the tool could not be started and when it ran longer than a minute. The exit
    // code means something only after this has passed.
    ASSERT_TRUE(tool.waitForFinished(60'000)) << "convert did not finish";
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

WardrobeItem wardrobeItem(std::string id, std::string status, std::string source, std::string name,
                          std::optional<std::string> from = std::nullopt) {
    return WardrobeItem{.media = MediaInfo{.id = id,
                                           .kind = "prop",
                                           .status = std::move(status),
                                           .url = "https://127.0.0.1:9/media/" + id + ".png"},
                        .emoji = "\U0001F339",
                        .name = std::move(name),
                        .source = std::move(source),
                        .from = std::move(from)};
}

// Each test starts with Ada signed on to a loopback server of its own and sitting in the room
// "Den". The sheet from open() works on her real session models, so a press in the sheet can be
// followed to the slots, to the session's own state and to the messages that reach the server.
// What depends on the server is waited for with eventually; what the sheet does by itself is
// checked at once.
class PropsSheetTest : public ::testing::Test {
protected:
    // The order matters: the keychain is replaced before anyone signs on, the account and the room
    // exist before they are used, and joining waits for the sign-on. Rooms and occupants are
    // looked up by lower-case keys, "den" and "ada". When an ASSERT_ fails in here, googletest
    // skips the test's body.
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "lovelace");
        server.addRoom("Den", "Games");
        ada->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return ada->state() == ChatClient::State::signedOn; }));
        ada->rooms().join("Den");
        ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().contains("den"); }));
        // The sheet draws pictures through this cache, which fetches only from the member's own
        // server; the loopback server and the test web server are both reached at this address.
        cache.setOwnServer("127.0.0.1");
    }

    // The models hold references into Ada's session, so the returned sheet must go before the
    // session does; a test's local variable does. The server's capabilities are worked out here,
    // at opening, which needs a session that is already signed on.
    std::unique_ptr<PropsSheet> open() {
        auto sheet = std::make_unique<PropsSheet>(
            PropsSheet::Models{.rooms = ada->rooms(),
                               .uploads = ada->uploads(),
                               .server = ServerCapabilities::of(ada->connectionStatus())},
            nullptr, cache);
        sheet->show();
        return sheet;
    }

    // Ada's messages of these cases since the test's mark, by name, in order.
    std::vector<std::string> sent(const std::set<std::string>& cases) const {
        std::vector<std::string> names;
        // Counts from the mark by the order in which messages reached the server. Filtering by
        // name lets a test check an exact sequence while other traffic goes on in between.
        for (std::size_t i = mark; i < server.received().size(); ++i) {
            const std::string name(ClientCases::nameOf(server.received()[i].message));
            if (cases.contains(name)) {
                names.push_back(name);
            }
        }
        return names;
    }
    // The mark is set by what the server has received, not by what Ada has sent: a message still
    // under way at this moment counts as sent after it.
    void markNow() { mark = server.received().size(); }

    // What the room shows on Ada, as opposed to rooms().myProps(). No props at all and an empty
    // list both come back as an empty vector; at() throws when she is not in the room.
    std::vector<Prop> myOccupantProps() {
        return ada->rooms().rooms().at("den").occupants.at("ada").props.value_or(std::vector<Prop>{});
    }

    // Only cells that can be seen count, so the sheet itself must be shown. The tests rely on the
    // order: the starters first, then the member's own items as the server lists them.
    static std::vector<QWidget*> cells(const PropsSheet& sheet) {
        std::vector<QWidget*> shown;
        for (QWidget* cell : sheet.findChildren<QWidget*>("wardrobeCell")) {
            if (cell->isVisible()) {
                shown.push_back(cell);
            }
        }
        return shown;
    }

    // Clicks a cell once the sheet has laid out what just changed.
    static void click(QWidget* cell) {
        // mouseClick without a position hits the middle of the widget, so the cell needs its final
        // place and size first; the wait runs the event loop for that.
        QTest::qWait(20);
        QTest::mouseClick(cell, Qt::LeftButton);
    }

    // Draws a picture into the test's temporary folder and returns its path. The path goes last
    // among the arguments, and its extension tells ImageMagick which format to write.
    QString picture(const QString& name, const QStringList& drawing) {
        const QString path = folder.filePath(name);
        convert(QStringList(drawing) << path);
        return path;
    }

    // Members are destroyed from the last to the first: Ada's session goes before the server it
    // talks to, and deferredDeletes outlives all the others.
    testing::DeferredDeletes deferredDeletes;
    // The "media" capability is what gives the sheet its wardrobe; a server without it has a test
    // of its own below.
    LoopbackServer server{LoopbackServer::Options::withCapabilities({"media"})};
    Member ada;
    RemoteImages cache;
    QTemporaryDir folder;
    std::size_t mark = 0;
};

TEST_F(PropsSheetTest, DressingUpWithSuggestionsAndWearingThem) {
    // setMyProps sends nothing to the server, unlike setProps. That is why the single SetProps
    // counted at the end can only be the one from Wear.
    ada->rooms().setMyProps({Prop{.emoji = "\U0001F47B", .x = 0, .y = 0, .covers = true},
                             Prop{.emoji = "\U0001F338", .x = 0.7, .y = 0.4, .size = 1.5}});
    markNow();
    auto sheet = open();
    // Shown with "media": the wardrobe is asked for.
    ASSERT_TRUE(eventually([&] { return sent({"getWardrobe"}).size() == 1; }));
    // The ghost covers the avatar and the blossom's (0.7, 0.4) is nearest to the right hand. Size
    // 1.5 stands at step 100, as steps are hundredths above 0.5.
    ASSERT_EQ(sheet->editedSlots().size(), 2U);
    EXPECT_EQ(child<QComboBox>(*sheet, "slotSpot0")->currentText(), "Instead of me");
    EXPECT_EQ(child<QComboBox>(*sheet, "slotSpot1")->currentText(), "Right hand");
    EXPECT_EQ(child<QSlider>(*sheet, "slotSize1")->value(), 100);
    EXPECT_EQ(child<QLabel>(*sheet, "suggestionsHint")->text(),
              "Tap an emoji or a picture from your wardrobe to put it on.");
    EXPECT_TRUE(child<QWidget>(*sheet, "wardrobeSection")->isVisible());

    // A third prop takes the first free spot; then the suggestions go.
    child<QToolButton>(*sheet, "suggestion0")->click();
    ASSERT_EQ(sheet->editedSlots().size(), 3U);
    EXPECT_EQ(sheet->editedSlots()[2].spot, PropSpot::head);
    EXPECT_EQ(sheet->editedSlots()[2].prop.emoji, hat);
    // Three is the limit, so there is nothing left to suggest, and a fourth prop given to add
    // directly is ignored.
    EXPECT_FALSE(child<QWidget>(*sheet, "suggestions")->isVisible());
    sheet->add(Prop{.emoji = "\U0001F451"});
    EXPECT_EQ(sheet->editedSlots().size(), 3U);

    // Choosing "Instead of me" for the hat sends the ghost to "On face".
    auto* spot = child<QComboBox>(*sheet, "slotSpot2");
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it itself after changing the index.
    spot->setCurrentIndex(5);
    emit spot->activated(5);
    // The ghost is the slot that had to give way. It lands on the face, although the hat's move
    // has just left the head empty.
    EXPECT_EQ(child<QComboBox>(*sheet, "slotSpot0")->currentText(), "On face");
    EXPECT_EQ(sheet->editedSlots()[2].spot, PropSpot::instead);

    // The slider keeps quarters; two emoji typed keep the first.
    auto* size = child<QSlider>(*sheet, "slotSize2");
    // Step 62 is size 1.12, nearest to 1.0, and the handle itself jumps back to step 50, so that
    // slider and slot agree.
    size->setValue(62);
    EXPECT_EQ(sheet->editedSlots()[2].size, 1.0);
    EXPECT_EQ(size->value(), 50);
    // Step 88 is size 1.38, or 5.52 quarters, which rounds to 6 and gives 1.5.
    size->setValue(88);
    EXPECT_EQ(sheet->editedSlots()[2].size, 1.5);
    auto* emoji = child<QLineEdit>(*sheet, "slotEmoji1");
    // As pasted: both at once.
    emoji->selectAll();
    // insert replaces the selected blossom, so the field sees both emoji in a single change and
    // has to cut the text itself.
    emoji->insert(QString::fromStdString("\U0001F3B8\U0001F355"));
    EXPECT_EQ(emoji->text().toStdString(), "\U0001F3B8");

    // Removing the ghost; Return wears the rest and closes.
    child<QToolButton>(*sheet, "slotRemove0")->click();
    // The rows are numbered anew: the guitar is now slot 0 and the hat slot 1, the order in which
    // they are worn below.
    ASSERT_EQ(sheet->editedSlots().size(), 2U);
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    // The guitar goes out at the right hand's own (0.75, 0.35), not at the (0.7, 0.4) the blossom
    // came with, and keeps the size of its row. The hat covers because of its spot.
    const std::vector<Prop> worn{Prop{.emoji = "\U0001F3B8", .x = 0.75, .y = 0.35, .size = 1.5},
                                 Prop{.emoji = hat, .x = 0, .y = 0, .size = 1.5, .covers = true}};
    // Ada's own list and the room's picture of her change at once, without waiting for the server;
    // only the message's arrival needs eventually.
    EXPECT_EQ(ada->rooms().myProps(), worn);
    EXPECT_EQ(myOccupantProps(), worn);
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SetProps>().size() == 1; }));
    EXPECT_EQ(server.receivedOf<client::SetProps>()[0].props, worn);
}

// The rows of a picture that hold a coloured pixel: about a colour emoji's height, none for a grey
// outline.
int colouredRows(const QImage& picture) {
    int rows = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // The distance between the strongest and the weakest channel. Every grey has 0,
            // however light or dark, while a pixel of 200, 150, 100 has 100; the limit of 40
            // leaves faintly tinted pixels out.
            const int chroma = std::max({pixel.red(), pixel.green(), pixel.blue()}) -
                               std::min({pixel.red(), pixel.green(), pixel.blue()});
            if (chroma > 40) {
                ++rows;
                // One coloured pixel is enough for a row; going on would count rows more than once
                // and the result would no longer be a height.
                break;
            }
        }
    }
    return rows;
}

TEST_F(PropsSheetTest, EmojiAreDrawnInColourAndLargeInTheirFields) {
    ada->rooms().setMyProps({Prop{.emoji = "\U0001F338"}});
    auto sheet = open();
    QTest::qWait(20);
    // The coffee carries the emoji selector, yet a text face draws a grey outline of it first.
    auto* coffee = child<QToolButton>(*sheet, "suggestion9");
    // Makes sure that index 9 still is the coffee with its selector; another emoji there would
    // make the colour check below say nothing about this case.
    ASSERT_EQ(coffee->text(), QString::fromUtf8("\u2615\uFE0F"));
    EXPECT_GT(colouredRows(coffee->grab().toImage()), 2);
    // The worn blossom in its field stands about as tall as the suggestions.
    EXPECT_GE(colouredRows(child<QLineEdit>(*sheet, "slotEmoji0")->grab().toImage()), 14);
}

// A worn emoji sent after a control opens as a mark and the emoji and is worn again exactly as it
// came; a character typed after it is refused, as after any one emoji.
TEST_F(PropsSheetTest, AWornEmojiAfterAControlComesBackAsItCame) {
    // U+202E is an invisible control that turns the text after it to run from right to left. The
    // field shows the mark U+21C4 in its place, while the slot keeps the text exactly as it came.
    const std::string came = "\u202E\U0001F600";
    ada->rooms().setMyProps({Prop{.emoji = came}});
    auto sheet = open();
    auto* emoji = child<QLineEdit>(*sheet, "slotEmoji0");
    EXPECT_EQ(emoji->text(), QStringLiteral("\u21C4\U0001F600"));
    ASSERT_EQ(sheet->editedSlots().size(), 1U);
    EXPECT_EQ(sheet->editedSlots()[0].prop.emoji, came);
    emoji->setFocus();
    // The cursor goes behind the emoji, so the "x" would be a second character and is refused
    // without touching the slot.
    QTest::keyClick(emoji, Qt::Key_End);
    QTest::keyClicks(emoji, QStringLiteral("x"));
    EXPECT_EQ(sheet->editedSlots()[0].prop.emoji, came);
    // Backspace takes the emoji away and leaves the control: an edit of the shown text is carried
    // back to the text that came, and the shown mark never enters the slot.
    QTest::keyClick(emoji, Qt::Key_Backspace);
    EXPECT_EQ(sheet->editedSlots()[0].prop.emoji, "\u202E");
}

TEST_F(PropsSheetTest, CancelSendsNothingAndTakingEverythingOffWearsNothing) {
    // setProps, unlike setMyProps, also sends. Waiting for its message here keeps it apart from
    // the one that Wear sends later.
    ada->rooms().setProps({Prop{.emoji = hat, .x = 0, .y = -0.85}});
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SetProps>().size() == 1; }));
    auto sheet = open();
    auto* takeOff = child<QPushButton>(*sheet, "takeEverythingOff");
    takeOff->click();
    EXPECT_TRUE(sheet->editedSlots().empty());
    EXPECT_FALSE(takeOff->isEnabled());
    // Only the slots: the hat stays on until Wear.
    EXPECT_EQ(myOccupantProps().size(), 1U);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());

    // A new sheet starts from what Ada wears, so the hat being there again shows that Escape threw
    // the emptied slots away.
    sheet = open();
    ASSERT_EQ(sheet->editedSlots().size(), 1U);
    // A cleared emoji field is not worn.
    child<QLineEdit>(*sheet, "slotEmoji0")->clear();
    child<QPushButton>(*sheet, "wear")->click();
    EXPECT_TRUE(myOccupantProps().empty());
    // Two in all: the one from the start and the one from Wear, none from the cancelled sheet.
    // Wearing nothing is sent as an empty list, since otherwise the server would keep the hat on
    // her.
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::SetProps>().size() == 2; }));
    EXPECT_TRUE(server.receivedOf<client::SetProps>()[1].props.empty());
}

TEST_F(PropsSheetTest, WithoutPicturesTheSheetHasNoWardrobeAndAsksForNone) {
    // A second server without capabilities, with a member of its own; the fixture's server offers
    // "media" and would bring the wardrobe.
    LoopbackServer plain;
    plain.addAccount("Bo", "secret");
    Member bo;
    bo->signOn({.host = "127.0.0.1", .port = plain.port(), .name = "Bo", .password = "secret"});
    ASSERT_TRUE(eventually([&] { return bo->state() == ChatClient::State::signedOn; }));
    PropsSheet sheet(PropsSheet::Models{.rooms = bo->rooms(),
                                        .uploads = bo->uploads(),
                                        .server = ServerCapabilities::of(bo->connectionStatus())},
                     nullptr, cache);
    sheet.show();
    EXPECT_FALSE(child<QWidget>(sheet, "wardrobeSection")->isVisible());
    EXPECT_EQ(child<QLabel>(sheet, "suggestionsHint")->text(), "Tap one to add it, or type your own.");
    // A message that never comes can't be waited for. Messages of one connection arrive in order,
    // so once this later request is there, a getWardrobe from opening the sheet would be there
    // too.
    bo->rooms().listRooms();
    ASSERT_TRUE(eventually([&] { return !plain.receivedOf<client::ListRooms>().empty(); }));
    EXPECT_TRUE(plain.receivedOf<client::GetWardrobe>().empty());
}

TEST_F(PropsSheetTest, WardrobeItemsArePutOnOrRemovedAndWaitingOnesCannotBeWorn) {
    server.wardrobe().starters = {wardrobeItem("s1", "approved", "starter", "Party hat")};
    server.wardrobe().items["ada"] = {wardrobeItem("g1", "approved", "gift", "Rose", "Grace"),
                                      wardrobeItem("o1", "pending", "own", "Mine")};
    auto sheet = open();
    // Empty until the server answers: the hint.
    ASSERT_TRUE(eventually([&] { return cells(*sheet).size() == 3; }));
    EXPECT_FALSE(child<QWidget>(*sheet, "wardrobeHint")->isVisible());
    // These cells are kept and used until the end of the test, across the putting on of props;
    // only a change of the wardrobe itself may replace them.
    const std::vector<QWidget*> shown = cells(*sheet);
    EXPECT_EQ(shown[0]->toolTip(), "Everyone has this one");
    EXPECT_EQ(shown[1]->toolTip(), "From Grace");
    EXPECT_EQ(shown[2]->toolTip(), "Waiting for an operator's approval before you can wear it");
    EXPECT_EQ(shown[2]->findChild<QLabel*>("wardrobeWaiting")->text(), "Waiting");
    EXPECT_EQ(shown[0]->findChild<QLabel*>("wardrobeWaiting"), nullptr);
    // The starter has no action, as everyone has it and it can't be removed; the gift has just the
    // one.
    EXPECT_TRUE(shown[0]->actions().isEmpty());
    ASSERT_EQ(shown[1]->actions().size(), 1);
    EXPECT_EQ(shown[1]->actions()[0]->text(), "Remove from Wardrobe");

    // A click on a waiting cell does nothing, not even show a slot that Wear would leave out.
    click(shown[2]);
    EXPECT_TRUE(sheet->editedSlots().empty());
    click(shown[1]);
    ASSERT_EQ(sheet->editedSlots().size(), 1U);
    EXPECT_EQ(sheet->editedSlots()[0].prop,
              (Prop{.emoji = "\U0001F339", .media = "g1", .url = "https://127.0.0.1:9/media/g1.png"}));
    EXPECT_NE(sheet->findChild<QWidget*>("slotPicture0"), nullptr);
    EXPECT_EQ(sheet->findChild<QLineEdit*>("slotEmoji0"), nullptr);
    click(shown[0]);
    ASSERT_EQ(sheet->editedSlots().size(), 2U);

    // Removing the rose takes its slot off at once, before the server answers.
    markNow();
    shown[1]->actions()[0]->trigger();
    ASSERT_EQ(sheet->editedSlots().size(), 1U);
    EXPECT_EQ(sheet->editedSlots()[0].prop.media, "s1");
    ASSERT_TRUE(eventually([&] { return cells(*sheet).size() == 2; }));
    EXPECT_EQ(sent({"removeProp"}), std::vector<std::string>{"removeProp"});
    EXPECT_EQ(server.receivedOf<client::RemoveProp>().back().media, "g1");
}

TEST_F(PropsSheetTest, AnOwnPictureIsPreparedUploadedAndSavedAndWaitsForAnOperator) {
    // The server answers a saved picture with "pending" instead of approving it, which the note
    // and the waiting cell at the end depend on.
    server.wardrobe().approveUploads = false;
    auto sheet = open();
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::GetWardrobe>().empty(); }));
    EXPECT_TRUE(child<QWidget>(*sheet, "wardrobeHint")->isVisible());
    EXPECT_FALSE(child<QWidget>(*sheet, "newPropRow")->isVisible());

    // Through the chooser, a large still picture with a name longer than 24 characters; noise, so
    // that it still takes more than one piece at 128 × 128.
    const QString still = picture("a-rather-long-name-for-a-party-hat.png",
                                  {"-size", "300x300", "xc:", "+noise", "Random", "-alpha", "set", "-channel",
                                   "A", "-evaluate", "set", "60%", "+channel"});
    QTest::mouseClick(child<QPushButton>(*sheet, "addPicture"), Qt::LeftButton);
    auto* chooser = sheet->findChild<QFileDialog*>("propPictureChooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    chooser->selectFile(still);
    // QFileDialog makes accept protected while QDialog has it public and virtual. The cast only
    // gets past the access check; the file dialog's own accept still runs.
    static_cast<QDialog*>(chooser)->accept();
    // The file is read and scaled away from this call, so the prepared picture is there only after
    // a while.
    ASSERT_TRUE(eventually([&] { return sheet->newProp().has_value(); }));
    EXPECT_EQ(sheet->newProp()->name, "a-rather-long-name-for-a");
    EXPECT_EQ(sheet->newProp()->emoji, star);
    // A still picture is sent as PNG and scaled down to fit 128 × 128, here from 300 × 300.
    EXPECT_TRUE(sheet->newProp()->data.startsWith("\x89PNG"));
    EXPECT_EQ(sheet->newProp()->preview.size(), QSize(128, 128));
    // The (empty) grid replaces the hint.
    EXPECT_FALSE(child<QWidget>(*sheet, "wardrobeHint")->isVisible());
    EXPECT_TRUE(child<QWidget>(*sheet, "newPropRow")->isVisible());
    EXPECT_EQ(child<QLineEdit>(*sheet, "newPropName")->text(), "a-rather-long-name-for-a");

    // The stand-in cleared: ⭐ is saved.
    child<QLineEdit>(*sheet, "newPropName")->setText("Party hat");
    child<QLineEdit>(*sheet, "newPropStandIn")->clear();
    // Set right before Save, so the sequence checked below holds this upload and nothing from the
    // opening of the sheet.
    markNow();
    std::vector<int> shown;
    // Connected before Save is pressed, so that no step of the bar is missed.
    QObject::connect(child<QProgressBar>(*sheet, "newPropProgress"), &QProgressBar::valueChanged,
                     [&](int value) { shown.push_back(value); });
    child<QPushButton>(*sheet, "newPropSave")->click();
    // Both buttons are off while the upload runs: neither a second upload nor another picture can
    // come in between.
    EXPECT_FALSE(child<QPushButton>(*sheet, "newPropSave")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*sheet, "addPicture")->isEnabled());
    EXPECT_TRUE(child<QProgressBar>(*sheet, "newPropProgress")->isVisible());
    ASSERT_TRUE(eventually([&] { return !sheet->progress(); }));
    EXPECT_FALSE(sheet->problem());
    EXPECT_FALSE(sheet->newProp());
    const auto parts = server.receivedOf<client::UploadPart>();
    // With a single piece the bar would jump straight to its end and the check of its course would
    // show nothing.
    ASSERT_GE(parts.size(), 2U);
    EXPECT_EQ(parts[0].kind, "prop");
    // The bar followed the pieces the server took, up to the whole.
    ASSERT_GE(shown.size(), 2U);
    // Sorted means that the bar never went back. 1000 is its full length, reached when all pieces
    // are taken.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 1000);
    // Each piece says how many there are in all. The expected sequence is that many uploadPart,
    // then one saveProp, and no noteProblem: saving comes only after the last piece, and no piece
    // is sent twice.
    std::vector<std::string> expected(static_cast<std::size_t>(parts[0].count), "uploadPart");
    expected.push_back("saveProp");
    EXPECT_EQ(sent({"uploadPart", "saveProp", "noteProblem"}), expected);
    const client::SaveProp saved = server.receivedOf<client::SaveProp>().back();
    EXPECT_EQ(saved.emoji, star);
    EXPECT_EQ(saved.name, "Party hat");
    EXPECT_EQ(sheet->note()->sent(),
              "\u201CParty hat\u201D is waiting for an operator. You can wear it once it's approved.");
    EXPECT_TRUE(child<QLabel>(*sheet, "wardrobeNote")->isVisible());
    // Its cell waits and cannot be worn.
    ASSERT_TRUE(eventually([&] { return cells(*sheet).size() == 1; }));
    QWidget* cell = cells(*sheet)[0];
    EXPECT_NE(cell->findChild<QLabel*>("wardrobeWaiting"), nullptr);
    // The graphics effect on the picture is what sets a waiting cell apart to the eye, next to its
    // "Waiting" label.
    EXPECT_NE(cell->findChild<QWidget*>("wardrobePicture")->graphicsEffect(), nullptr);
    click(cell);
    EXPECT_TRUE(sheet->editedSlots().empty());
}

TEST_F(PropsSheetTest, AnAnimationStaysAGifAndAnUnreadableFileIsNamedOnlyToTheMember) {
    auto sheet = open();
    // Three frames of plain colour, a tenth of a second each. At 40 × 40 the animation is below
    // the 128 limit, so its size must come out unchanged.
    const QString animated =
        picture("spin.gif", {"-delay", "10", "-size", "40x40", "xc:red", "xc:lime", "xc:blue", "-loop", "0"});
    sheet->choose(animated);
    // True before the event loop has run once, so the sheet can show that it is busy from the
    // moment a file is chosen.
    EXPECT_TRUE(sheet->preparing());
    ASSERT_TRUE(eventually([&] { return sheet->newProp().has_value(); }));
    // Both versions of the format begin with "GIF8". A PNG here would mean that the animation had
    // been flattened to one frame.
    EXPECT_TRUE(sheet->newProp()->data.startsWith("GIF8"));
    EXPECT_EQ(sheet->newProp()->name, "spin");
    EXPECT_EQ(sheet->newProp()->preview.size(), QSize(40, 40));

    // A text file named ".png": the member sees the file named, the operators only what went wrong.
    markNow();
    // The extension promises a picture and the content isn't one, so the refusal has to come from
    // reading the file and not from its name.
    const QString text = testing::notAPicture(folder.filePath(".png"));
    sheet->choose(text);
    ASSERT_TRUE(eventually([&] { return sheet->problem().has_value(); }));
    EXPECT_EQ(sheet->problem()->sent(),
              "\u201C.png\u201D isn't a picture Velmorin can read. Try a PNG, JPEG, HEIC, GIF, or WebP.");
    EXPECT_TRUE(child<QLabel>(*sheet, "propsProblem")->isVisible());
    // The earlier picture stays.
    ASSERT_TRUE(sheet->newProp().has_value());
    EXPECT_EQ(sheet->newProp()->name, "spin");
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::NoteProblem>().empty(); }));
    // The operators' text says "That file" where the member's has the name in quotes: a file name
    // is the member's own affair and must not leave the computer.
    const client::NoteProblem noted = server.receivedOf<client::NoteProblem>().back();
    EXPECT_EQ(noted.kind, "upload");
    EXPECT_EQ(noted.text,
              "Prop: That file isn't a picture Velmorin can read. Try a PNG, JPEG, HEIC, GIF, or WebP.");
    EXPECT_EQ(noted.text.find(".png\u201D"), std::string::npos);
    // "Add Picture…" clears the problem.
    QTest::mouseClick(child<QPushButton>(*sheet, "addPicture"), Qt::LeftButton);
    EXPECT_FALSE(sheet->problem());
    // The press above has opened the chooser; it is closed again so that no dialog stays open over
    // the sheet when the test ends.
    if (auto* chooser = sheet->findChild<QFileDialog*>("propPictureChooser")) {
        chooser->reject();
    }
}

TEST_F(PropsSheetTest, RefusalsKeepThePictureForAnotherTry) {
    auto sheet = open();
    sheet->choose(picture("hat.png", {"-size", "64x64", "xc:gold"}));
    ASSERT_TRUE(eventually([&] { return sheet->newProp().has_value(); }));

    // answerNext counts for one message only: the next piece is refused and later ones are taken
    // again, which the further tries below build on.
    server.wardrobe().answerNext<client::UploadPart>(server::Error{.message = "You have too many pictures."});
    sheet->upload();
    ASSERT_TRUE(eventually([&] { return !sheet->progress(); }));
    // The server's own words are shown as they came, and the prepared picture stays, so that Save
    // can be pressed again without choosing the file anew.
    EXPECT_EQ(sheet->problem(), Sentence::said("You have too many pictures."));
    EXPECT_TRUE(sheet->newProp().has_value());
    EXPECT_TRUE(child<QPushButton>(*sheet, "newPropSave")->isEnabled());

    // This time the pieces pass and the last step fails, so both stages of an upload are shown to
    // keep the picture.
    server.wardrobe().answerNext<client::SaveProp>(server::Error{.message = "That name is taken."});
    child<QPushButton>(*sheet, "newPropSave")->click();
    // Pressing Save clears the last problem.
    EXPECT_FALSE(sheet->problem());
    ASSERT_TRUE(eventually([&] { return !sheet->progress(); }));
    EXPECT_EQ(sheet->problem(), Sentence::said("That name is taken."));
    EXPECT_TRUE(sheet->newProp().has_value());

    child<QPushButton>(*sheet, "newPropSave")->click();
    ASSERT_TRUE(eventually([&] { return !sheet->progress(); }));
    EXPECT_FALSE(sheet->problem());
    EXPECT_FALSE(sheet->newProp());
    // Approved at once: no note, and the picture can be worn.
    EXPECT_FALSE(sheet->note());
    ASSERT_TRUE(eventually([&] { return cells(*sheet).size() == 1; }));
    click(cells(*sheet)[0]);
    ASSERT_EQ(sheet->editedSlots().size(), 1U);
    EXPECT_EQ(sheet->editedSlots()[0].prop.emoji, star);
}

TEST_F(PropsSheetTest, AnUploadGoesOnAfterTheSheetCloses) {
    auto sheet = open();
    sheet->choose(picture("cap.png", {"-size", "90x90", "plasma:"}));
    ASSERT_TRUE(eventually([&] { return sheet->newProp().has_value(); }));
    child<QPushButton>(*sheet, "newPropSave")->click();
    // The sheet is gone before the event loop runs again, so the server can't have answered yet.
    // What is left to do, the saving included, must be held by the session and not by the sheet.
    sheet.reset();
    ASSERT_TRUE(eventually([&] { return ada->rooms().wardrobe().size() == 1; }));
    EXPECT_EQ(ada->rooms().wardrobe()[0].name, "cap");
    // Exactly one: closing the sheet neither drops the save nor starts it again.
    EXPECT_EQ(server.receivedOf<client::SaveProp>().size(), 1U);
}

TEST_F(PropsSheetTest, TheToolbarOpensTheSheetOverTheRoom) {
    // Declared before the window that refers to it, so that it is destroyed after it.
    WindowRegistry windows(*ada, *ada.defaults);
    RoomWindow window(
        RoomWindow::Models{.rooms = ada->rooms(),
                           .buddyList = ada->buddyList(),
                           .account = ada->account(),
                           .operators = ada->operators(),
                           .uploads = ada->uploads(),
                           .connection = ada->connectionStatus(),
                           .clock = SceneView::Clock{.timers = ada.timers,
                                                     .now = [] { return std::chrono::system_clock::now(); }},
                           .server = SessionModels::server(*ada)},
        *ada.defaults, windows, "den");
    window.show();
    window.toolbar().propsButton().click();
    // Null when the room shows no sheet or one of another type, which the next line turns into a
    // failure instead of a crash.
    auto* sheet = qobject_cast<PropsSheet*>(window.sheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), 520);
    sheet->close();
}

// Types emoji as an input method does, the whole text in one key, into a widget.
void typeEmoji(QWidget* widget, const QString& text) {
    // The widget may come from QApplication::focusWidget(), which is null when nothing has the
    // focus.
    ASSERT_NE(widget, nullptr);
    // An emoji such as the pizza is two UTF-16 units in a QString. Sent unit by unit, each key
    // would bring half a character; as the text of one event it arrives whole.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

TEST_F(PropsSheetTest, TheSheetKeepsItsSizeWhilePropsArePutOnAndTakenOff) {
    server.wardrobe().items["ada"] = {wardrobeItem("o2", "approved", "own", "Crown")};
    ada->rooms().setMyProps({Prop{.emoji = "\U0001F338"}});
    auto sheet = open();
    ASSERT_TRUE(eventually([&] { return cells(*sheet).size() == 1; }));
    QTest::qWait(20);
    // The size to keep through all the steps, taken only after the wardrobe has arrived and the
    // layout has settled, as both could still change it.
    const QSize opened = sheet->size();
    EXPECT_EQ(opened.width(), 520);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::size_t rows;
    };
    // One story, not separate cases: each step starts from the slots the last one left, so the row
    // counts run 1, 2, 2, 3, 3, 3, 2, 3, 2, 0, 1 and the order can't be changed. Each action looks
    // its widget up when it runs, because rows are numbered anew when one is removed.
    const std::vector<Step> steps{
        {"an emoji typed into the first field",
         [&] {
             QTest::mouseClick(child<QLineEdit>(*sheet, "slotEmoji0"), Qt::LeftButton);
             // Types into whatever has the focus and not into the field by name, so the step also
             // shows that the click has put the focus there.
             typeEmoji(QApplication::focusWidget(), QString::fromUtf8("\U0001F355"));
         },
         1},
        {"a suggestion put on",
         [&] { QTest::mouseClick(child<QToolButton>(*sheet, "suggestion3"), Qt::LeftButton); }, 2},
        {"a field cleared and two emoji typed",
         [&] {
             auto* field = child<QLineEdit>(*sheet, "slotEmoji1");
             QTest::mouseClick(field, Qt::LeftButton);
             // Empties the field while its row stays: a cleared emoji is left out only when the
             // props are worn.
             QTest::keyClick(field, Qt::Key_Backspace);
             typeEmoji(field, QString::fromUtf8("\U0001F3B8\U0001F355"));
         },
         2},
        {"the third prop",
         [&] { QTest::mouseClick(child<QToolButton>(*sheet, "suggestion9"), Qt::LeftButton); }, 3},
        {"another spot", [&] { QTest::keyClick(child<QComboBox>(*sheet, "slotSpot2"), Qt::Key_Down); }, 3},
        {"a larger size", [&] { QTest::keyClick(child<QSlider>(*sheet, "slotSize1"), Qt::Key_PageUp); }, 3},
        {"the first row removed",
         [&] { QTest::mouseClick(child<QToolButton>(*sheet, "slotRemove0"), Qt::LeftButton); }, 2},
        {"a wardrobe picture put on", [&] { click(cells(*sheet)[0]); }, 3},
        {"the picture's row removed",
         [&] { QTest::mouseClick(child<QToolButton>(*sheet, "slotRemove2"), Qt::LeftButton); }, 2},
        {"everything taken off",
         [&] { QTest::mouseClick(child<QPushButton>(*sheet, "takeEverythingOff"), Qt::LeftButton); }, 0},
        {"one put on again",
         [&] { QTest::mouseClick(child<QToolButton>(*sheet, "suggestion1"), Qt::LeftButton); }, 1},
    };
    for (const Step& step : steps) {
        step.act();
        // Lets the layout follow the change first; compared at once, the size could still be the
        // one from before the step.
        QTest::qWait(20);
        EXPECT_EQ(sheet->editedSlots().size(), step.rows) << step.what;
        EXPECT_EQ(sheet->size(), opened) << "after " << step.what;
    }
    EXPECT_EQ(sheet->editedSlots()[0].prop.emoji, "\U0001F451");
}

TEST_F(PropsSheetTest, Pictures) {
    const std::unique_ptr<testing::TestWebServer> web = testing::trustedWebServer();
    // A square and a wide picture, so the screenshots show how a cell fits each of them.
    web->answer("/media/g1.png", testing::WebAnswer{.body = testing::pngOf(64, 64, Qt::darkMagenta)});
    web->answer("/media/o1.png", testing::WebAnswer{.body = testing::pngOf(64, 32, Qt::darkCyan)});
    const std::string base = web->url("/media").toString().toStdString();
    // 56 characters without a space: a line break between words can't help, so labels and tooltips
    // have to shorten it or cut it.
    const std::string longName = "Bartholomew" + std::string(30, 'x') + "TheUnbrokenName";
    auto at = [&](std::string id, std::string status, std::string source, std::string name,
                  std::optional<std::string> from = std::nullopt) {
        WardrobeItem made =
            wardrobeItem(id, std::move(status), std::move(source), std::move(name), std::move(from));
        // Points the item at the test web server, in place of the address that wardrobeItem made
        // up. Only g1 and o1 get a picture that is really served.
        made.media.url = base + "/" + id + ".png";
        return made;
    };
    // The second starter has no name, so its cell is labelled with its emoji.
    server.wardrobe().starters = {wardrobeItem("s1", "approved", "starter", "Party hat"),
                                  wardrobeItem("s2", "approved", "starter", "")};
    server.wardrobe().items["ada"] = {
        at("g1", "approved", "gift", longName, longName), at("o1", "pending", "own", "Mine"),
        wardrobeItem("o2", "approved", "own", "Crown"), wardrobeItem("o3", "approved", "own", "Cape"),
        wardrobeItem("o4", "approved", "own", "Wand")};
    ada->rooms().setMyProps({Prop{.emoji = "\U0001F47B", .x = 0, .y = 0, .covers = true}});
    auto sheet = open();
    ASSERT_TRUE(eventually([&] { return cells(*sheet).size() == 7; }));
    // Index 2 is the gift g1, behind the two starters. It becomes the second slot, next to the
    // ghost, and is the one slotRemove1 takes off below.
    click(cells(*sheet)[2]);
    sheet->choose(
        picture("a-hat-with-a-name-much-too-long-for-the-field.png", {"-size", "80x80", "xc:orange"}));
    ASSERT_TRUE(eventually([&] { return sheet->newProp().has_value(); }));
    // Pictures that arrive from the web server.
    QTest::qWait(500);
    // Nothing is compared here; the pictures are for a person to look at. This one has a picture
    // worn, one waiting, and a new one with a long name in its fields.
    testing::saveScreenshots(*sheet, "props-sheet");

    // The same long name inside the problem's sentence, to show how the sheet holds a message with
    // a word that can't be broken.
    sheet->choose(testing::notAPicture(folder.filePath(QString::fromStdString(longName) + ".png")));
    ASSERT_TRUE(eventually([&] { return sheet->problem().has_value(); }));
    child<QToolButton>(*sheet, "slotRemove1")->click();
    testing::saveScreenshots(*sheet, "props-sheet-problem");
}

} // namespace
} // namespace velmorin
