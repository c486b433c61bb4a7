// The locker summary and the gallery sheet on a real session against the loopback server's locker and
// gallery, each drawn at 1x and 2x.
#include "app/appearance/gallery_sheet.hpp"
#include "app/appearance/locker_summary.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/appearance/skin_store.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/sounds/sound_fixtures.hpp"
#include "testing/server/loopback_server.hpp"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace velmorin {
namespace {

using testing::eventually;
using testing::LoopbackServer;

// 56 characters, given to the skin in the tests that draw the views, so that the pictures show how
// a row and the sheet cope with a name that long.
const std::string longName = "Aurora" + std::string(50, 'x');

// Goes through a real file because the zip helper writes to a path. The bytes are copied out
// before the temporary folder is deleted on return. EXPECT is used since a failing ASSERT can't
// leave a function that returns a value.
Bytes zipped(const std::map<QString, QByteArray>& files) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("package.zip"));
    testing::zipPack(path, files);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

// The smallest skin the tests install: a manifest with an id and a name. Both go into the JSON as
// they are, so they must hold no quotation mark or backslash. The two-argument arg() fills both
// places in one pass, so a %2 inside the id wouldn't be replaced.
Bytes skinPackage(const std::string& id, const std::string& name) {
    return zipped(
        {{QStringLiteral("skin.json"), QStringLiteral(R"({"id":"%1","name":"%2"})")
                                           .arg(QString::fromStdString(id), QString::fromStdString(name))
                                           .toUtf8()}});
}

// The manifest gives in.wav as the sound for imReceived, and the archive carries a short sound
// under that same name; the two names have to be changed together.
Bytes packPackage(const std::string& id, const std::string& name) {
    return zipped({{QStringLiteral("pack.json"),
                    testing::manifest(QString::fromStdString(id), QString::fromStdString(name),
                                      QStringLiteral(R"("imReceived":"in.wav")"))},
                   {QStringLiteral("in.wav"), testing::wavOfSeconds(0.1)}});
}

class LockerViews : public testing::SessionFixture {
protected:
    // The order counts: the shared stores are pointed at this test's defaults and the accounts
    // exist before anyone signs on, and the locker is built before the client, which receives it
    // in its environment.
    void SetUp() override {
        SessionFixture::SetUp();
        AppearanceStore::useSharedDefaults(defaults.get());
        SoundBoard::useDefaults(defaults.get());
        server.addAccount("Ada", "lovelace");
        server.addAccount("Grace", "hopper");
        // Takes functions for the two folders, which both lie in this test's temporary folder, so
        // nothing is installed among the user's own skins and sounds.
        locker = std::make_shared<LockerSync>(
            *defaults, [this] { return skins(); }, [this] { return packs(); });
        ChatClient::Environment environment{.defaults = defaults.get(), .random = [] { return 0.5; }};
        environment.services.locker = locker;
        client = std::make_unique<ChatClient>(std::move(environment));
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        // Being signed on isn't enough for the tests, which install into the locker straight away,
        // so this waits for the locker to be available too.
        ASSERT_TRUE(eventually(
            [&] { return client->state() == ChatClient::State::signedOn && locker->available(); }));
    }
    // The client goes first, as it was handed the same defaults. The two shared stores are then
    // set back to null, so they don't hold a pointer to this test's defaults once the fixture is
    // gone.
    void TearDown() override {
        client.reset();
        SoundBoard::useDefaults(nullptr);
        AppearanceStore::useSharedDefaults(nullptr);
    }

    std::filesystem::path skins() const { return folder.filePath(QStringLiteral("Skins")).toStdString(); }
    std::filesystem::path packs() const {
        return folder.filePath(QStringLiteral("Sound Packs")).toStdString();
    }
    // Puts the skin on disk, then tells the locker its id. The copy on the server follows later,
    // so callers wait with settled() before relying on it.
    void installSkin(const std::string& id, const std::string& name) {
        const auto installation =
            SkinStore::install(skinPackage(id, name), skins(), packs(), SoundBoard::checkSound);
        locker->installed(Locker::skin, installation.skin.id);
    }
    void installPack(const std::string& id, const std::string& name) {
        const auto pack = SoundBoard::install(packPackage(id, name), packs(), SoundBoard::checkSound);
        locker->installed(Locker::sounds, pack.id);
    }
    // Waits until the server's copy and the client's list both hold the expected number and no
    // sync is running. The number is the total, so a second install waits for 2. It looks at Ada's
    // account only and can't be used once Grace has signed on.
    bool settled(std::size_t items) {
        return eventually([&] {
            return server.account("Ada")->locker.size() == items && locker->items().size() == items &&
                   !locker->running();
        });
    }
    // A share of Ada's, made public by the operators, with its id.
    std::string publishedShare(const std::string& key) {
        // The key is the kind and the id, as in skin/aurora. The result of the search is
        // dereferenced directly, so the item must already be in the locker: call this after
        // settled().
        const LockerItem item =
            *std::ranges::find_if(locker->items(), [&](const LockerItem& held) { return held.key() == key; });
        bool done = false;
        // The callback writes to a local variable, which is why the function waits for it before
        // going on.
        locker->shareToGallery(item, [&](const auto&) { done = true; });
        EXPECT_TRUE(eventually([&] { return done; }));
        // The newest share is the last one on the server, which holds because shares are made one
        // at a time. Its status is then written straight into the server's record, in place of an
        // operator's decision.
        auto& share = server.galleryShares().back();
        share.item.status = "public";
        share.item.gets = 3;
        return share.item.share;
    }

    // Declared before the locker and the client, so it is destroyed after them. Both capabilities
    // are switched on, as the tests use the locker and the gallery.
    LoopbackServer server{LoopbackServer::Options::withCapabilities({"locker", "gallery"})};
    QTemporaryDir folder;
    std::shared_ptr<LockerSync> locker;
    std::unique_ptr<ChatClient> client;
};

// The summary the way a pane holds it: in a column with margins of its own.
std::unique_ptr<QWidget> inPane(LockerSync& locker, bool showGallery) {
    // The layout belongs to the pane and makes the summary its child, so releasing the pane frees
    // everything. The locker is only referred to and must outlive it. The stretch takes up spare
    // height, and the height of 10 leaves the real one to the layout's minimum.
    auto pane = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(pane.get());
    column->addWidget(new LockerSummary(locker, showGallery));
    column->addStretch(1);
    pane->resize(420, 10);
    return pane;
}

TEST_F(LockerViews, TheSummarySharesItemsAndTakesSharesBack) {
    installSkin("aurora", longName);
    ASSERT_TRUE(settled(1));
    installPack("rain", "Rain");
    ASSERT_TRUE(settled(2));

    auto pane = inPane(*locker, true);
    pane->show();
    auto* summary = pane->findChild<LockerSummary*>();
    const auto* line = testing::child<QLabel>(*summary, "lockerSummaryLine");
    // The start and the end are compared apart, because the used size between them depends on how
    // many bytes the zipped packages come to.
    EXPECT_TRUE(line->text().startsWith(
        QStringLiteral("Your locker keeps your skins and sound packs for all your devices: 2 of 10, ")));
    EXPECT_TRUE(line->text().endsWith(QStringLiteral(" of 25 MB.")));
    ASSERT_TRUE(testing::child<QWidget>(*summary, "lockerGallery")->isVisible());
    EXPECT_TRUE(testing::child<QPushButton>(*summary, "galleryLink")->isVisible());

    // Share… asks first; Share sends it, and the row turns into Stop Sharing with the share's status.
    auto* row = testing::child<QWidget>(*summary, QStringLiteral("row:sounds/rain"));
    testing::child<QPushButton>(*row, "shareButton")->click();
    ASSERT_TRUE(summary->shareQuestion());
    EXPECT_EQ(summary->shareQuestion()->text(), QStringLiteral("Share \u201CRain\u201D?"));
    EXPECT_FALSE(summary->shareQuestion()->informativeText().contains(QStringLiteral("preview.png")));
    testing::child<QPushButton>(*summary->shareQuestion(), "share")->click();
    // Looks the row and its button up again at each poll instead of keeping the earlier pointer,
    // so the check holds even if the rows are rebuilt when the new list of shares arrives, and a
    // moment without the row only means another try.
    ASSERT_TRUE(eventually([&] {
        auto* rainRow = summary->findChild<QWidget*>(QStringLiteral("row:sounds/rain"));
        auto* button = rainRow != nullptr ? rainRow->findChild<QPushButton*>("shareButton") : nullptr;
        return button != nullptr && button->text() == QStringLiteral("Stop Sharing");
    }));
    testing::saveScreenshots(*pane, "locker-summary");

    // A refusal shows in red under the rows.
    server.galleryShares().clear();
    // Only the server's shares were cleared, so the rain row goes on offering Stop Sharing until
    // its button is clicked at the end.
    auto* skinRow = testing::child<QWidget>(*summary, QString::fromStdString("row:skin/aurora"));
    EXPECT_EQ(testing::child<QPushButton>(*skinRow, "shareButton")->text(), QStringLiteral("Share\u2026"));
    // Takes the skin out of the server's locker behind the client's back. The client still lists
    // it, so the row and its button remain, and the request reaches the server to be refused.
    server.account("Ada")->locker.erase(server.account("Ada")->locker.begin());
    testing::child<QPushButton>(*skinRow, "shareButton")->click();
    ASSERT_TRUE(summary->shareQuestion());
    EXPECT_TRUE(
        summary->shareQuestion()->informativeText().endsWith(QStringLiteral(" A skin needs a preview.png.")));
    testing::child<QPushButton>(*summary->shareQuestion(), "share")->click();
    // The label is there from the start, hidden, so it can be fetched before the refusal arrives;
    // the wait is for it to become visible.
    const auto* problem = testing::child<QLabel>(*summary, "shareProblem");
    ASSERT_TRUE(eventually([&] { return problem->isVisible(); }));
    EXPECT_EQ(problem->text(), QStringLiteral("Only what's in your locker can be shared."));

    // Stop Sharing asks nothing: the server's new list turns the row back.
    testing::child<QPushButton>(*testing::child<QWidget>(*summary, QStringLiteral("row:sounds/rain")),
                                "shareButton")
        ->click();
    ASSERT_TRUE(eventually([&] { return locker->shares().empty(); }));
    testing::saveScreenshots(*pane, "locker-summary-problem");
}

TEST_F(LockerViews, WithoutTheGalleryOnlyTheLineShowsAndSignedOffNothing) {
    installSkin("aurora", "Aurora");
    ASSERT_TRUE(settled(1));
    // The second argument turns the gallery part off. The pane has to be shown first, because
    // isVisible() is false for a child of a hidden window, whatever its own state.
    auto pane = inPane(*locker, false);
    pane->show();
    auto* summary = pane->findChild<LockerSummary*>();
    EXPECT_TRUE(summary->isVisible());
    EXPECT_FALSE(testing::child<QWidget>(*summary, "lockerGallery")->isVisible());
    testing::saveScreenshots(*pane, "locker-summary-sounds");
    client->signOff();
    ASSERT_TRUE(eventually([&] { return !summary->isVisible(); }));
}

TEST_F(LockerViews, TheGallerySheetShowsAShareAndGetsItIntoTheLocker) {
    installSkin("aurora", longName);
    ASSERT_TRUE(settled(1));
    installPack("rain", "Rain");
    ASSERT_TRUE(settled(2));
    // Both items must have settled by now, since each share is looked up in the locker by its key
    // and taken from the end of the server's list.
    const std::string skinShare = publishedShare("skin/aurora");
    const std::string packShare = publishedShare("sounds/rain");

    // Ada's own share: the locker holds this very version.
    {
        GallerySheet sheet(*locker, client->operators(), skinShare);
        sheet.show();
        // The sheet opens with only the share's id; the item itself comes from the server later,
        // and what is checked below depends on it.
        ASSERT_TRUE(eventually([&] { return sheet.item().has_value(); }));
        EXPECT_EQ(testing::child<QLabel>(sheet, "getNote")->text(),
                  QStringLiteral("It's in your locker already."));
        EXPECT_TRUE(sheet.findChild<QWidget*>("preview"));
        // Nothing is left to get when kind, id and hash all match, so the button isn't there at
        // all and OK becomes the default.
        EXPECT_FALSE(sheet.findChild<QPushButton*>("get"));
        EXPECT_TRUE(testing::child<QPushButton>(sheet, "ok")->isDefault());
        testing::saveScreenshots(sheet, "gallery-sheet-own");
    }

    // Grace, on another computer, gets the sound pack.
    client->signOff();
    // Emptying both folders while signed off makes the same client stand for a new computer. The
    // check at the end that the pack's file exists proves an install only because it was removed
    // here.
    std::filesystem::remove_all(skins());
    std::filesystem::remove_all(packs());
    client->signOn({.host = "127.0.0.1", .port = server.port(), .name = "Grace", .password = "hopper"});
    ASSERT_TRUE(eventually(
        [&] { return client->state() == ChatClient::State::signedOn && locker->galleryAvailable(); }));
    // Lets the sync that follows the sign-on finish first, so it doesn't mix with the one that the
    // Get button starts.
    ASSERT_TRUE(eventually([&] { return !locker->running(); }));
    GallerySheet sheet(*locker, client->operators(), packShare);
    sheet.show();
    ASSERT_TRUE(eventually([&] { return sheet.item().has_value(); }));
    EXPECT_TRUE(sheet.findChild<QLabel*>("soundMark"));
    EXPECT_EQ(testing::child<QLabel>(sheet, "byline")->text(),
              QStringLiteral("Sound pack \u00B7 shared by Ada"));
    EXPECT_EQ(testing::child<QPushButton>(sheet, "cancel")->text(), QStringLiteral("Cancel"));
    testing::saveScreenshots(sheet, "gallery-sheet");

    // A report with only spaces for a note sends none; the thanks line shows and Report… is off.
    testing::child<QPushButton>(sheet, "report")->click();
    // The question doesn't block: it is there as soon as the click returns, so the test can fill
    // it in and accept it like a user.
    ASSERT_TRUE(sheet.reportQuestion());
    auto* question = qobject_cast<QInputDialog*>(sheet.reportQuestion());
    question->setTextValue(QStringLiteral("   "));
    question->accept();
    ASSERT_TRUE(eventually([&] { return sheet.findChild<QLabel*>("reported") != nullptr; }));
    const auto reports = server.receivedOf<client::Report>();
    ASSERT_EQ(reports.size(), 1U);
    // The report is about a share, not a member: the name stays empty and the share's id says what
    // is meant.
    EXPECT_EQ(reports.front().name, "");
    EXPECT_EQ(reports.front().reason, ReportReason::inappropriate);
    EXPECT_EQ(reports.front().note, std::nullopt);
    EXPECT_EQ(reports.front().share, packShare);
    EXPECT_FALSE(testing::child<QPushButton>(sheet, "report")->isEnabled());

    testing::child<QPushButton>(sheet, "get")->click();
    // The sheet closes as accepted first and the files arrive with the sync, so the two are waited
    // for one after the other. The pack lands in a folder named after its id, rain.
    ASSERT_TRUE(eventually([&] { return sheet.result() == QDialog::Accepted; }));
    ASSERT_TRUE(eventually([&] {
        return std::filesystem::exists(packs() / "rain" / ".original.velsounds") && !locker->running();
    }));
    // One item, the pack: the skin and the pack in Ada's locker have not been carried over to
    // Grace's account.
    EXPECT_EQ(server.account("Grace")->locker.size(), 1U);
}

TEST_F(LockerViews, AShareThatIsntThereShowsTheProblemWithOK) {
    GallerySheet sheet(*locker, client->operators(), "zzzzzzzz");
    sheet.show();
    // Checked before the event loop gets to run, so the server's answer can't have replaced the
    // waiting state yet.
    EXPECT_TRUE(sheet.findChild<QWidget*>("lookingUp"));
    ASSERT_TRUE(eventually([&] { return sheet.findChild<QLabel*>("problem") != nullptr; }));
    EXPECT_EQ(testing::child<QLabel>(sheet, "problem")->text(),
              QStringLiteral("That share isn't in the gallery."));
    testing::saveScreenshots(sheet, "gallery-sheet-problem");
    testing::child<QPushButton>(sheet, "ok")->click();
    // OK ends the sheet as accepted even though nothing was found, so that result alone doesn't
    // mean an item was obtained.
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

} // namespace
} // namespace velmorin
