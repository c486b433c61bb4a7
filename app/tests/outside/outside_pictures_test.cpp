// Pictures of the outside networks' windows at 1x and 2x, with long names and texts that look like
// markup, written to screenshots/ under the build folder.
#include "app/frame/window_registry.hpp"
#include "app/outside/accounts_settings_view.hpp"
#include "app/outside/network_account_sheet.hpp"
#include "app/outside/network_badge.hpp"
#include "app/outside/network_im_window.hpp"
#include "app/outside/network_info_window.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/tests/contrast_support.hpp"
#include "app/tests/outside/outside_test_support.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "oscar/oscar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace velmorin {
// Text that a rich-text view would read as bold type and an image to load. Drawn as plain text,
// the angle brackets stay visible in the pictures.
const std::string hostile = "<b>bold</b><img src=\"file:///etc/hostname\">";
// With no space in it, word wrapping finds nowhere to break, so a view that grows with its text
// would show up in the pictures.
const std::string unbroken = "Averyveryveryverylongscreennamewithoutanyspacesatallforwrapping";
namespace {
using testing::eventually;

class OutsidePictures : public testing::OutsideWindowFixture {};

TEST_F(OutsidePictures, AccountsPaneAndSheets) {
    Networks networks(*defaults, NetworkServices{});
    NetworkAccount plain = NetworkAccount::make("Ann Example");
    plain.host = "aim.example.net";
    plain.autoSignOn = false;
    networks.save(plain, "pw");
    NetworkAccount toc = NetworkAccount::make(hostile + " " + unbroken);
    toc.host = "toc." + unbroken + ".example";
    toc.kind = AIMProtocol::toc;
    networks.save(toc, "pw");
    // Without a stored password the sign-on fails with the words that say so.
    NetworkAccount missing = NetworkAccount::make("No Password");
    missing.host = "aim.example.net";
    networks.save(missing, std::nullopt);
    // The account keeps its id as text, so it is turned back into a QUuid here. The save comes
    // first, so that the sign-on has a stored account to look up.
    networks.signOn(QUuid::fromString(QString::fromStdString(missing.id)));

    AccountsSettingsView pane(networks);
    pane.adjustSize();
    pane.show();
    // The wait runs the event loop, so updates queued by show() are handled before the second
    // adjustSize() measures the pane.
    QTest::qWait(20);
    pane.adjustSize();
    testing::saveScreenshots(pane, "outside-accounts-pane");

    pane.edit(NetworkAccount::make({}));
    ASSERT_NE(pane.sheet(), nullptr);
    pane.sheet()->adjustSize();
    testing::saveScreenshots(*pane.sheet(), "outside-account-sheet-new");
    pane.sheet()->reject();
    // Gives the rejected sheet time to close before edit() asks for another, so that the next
    // sheet() call is about the second one.
    QTest::qWait(20);
    pane.edit(toc);
    ASSERT_NE(pane.sheet(), nullptr);
    pane.sheet()->adjustSize();
    testing::saveScreenshots(*pane.sheet(), "outside-account-sheet-toc");
    pane.sheet()->reject();
}

TEST_F(OutsidePictures, IMAndInfoWindows) {
    oscar.addAccount("Cy Hostile", "cy-pass", {{"Buddies", {"Ann Example"}}});
    auto ann = member("Ann Example", "ann-pass");
    auto bob = member("Bob Smith", "bob-pass");
    bob->account.profile = hostile + " Bob's profile, with a long word: " + unbroken;
    // The profile is saved before Bob signs on, so it is in place when the info window asks for
    // it.
    bob->networks->save(bob->account, std::nullopt);
    ASSERT_TRUE(ann->signOn());
    ASSERT_TRUE(bob->signOn());
    // Ann's own sign-on can finish before word of Bob arrives, so his presence is waited for
    // separately. Keys are normalized names: "Bob Smith" is found as "bobsmith".
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) {
        return c.buddies().contains("bobsmith") && c.buddies().at("bobsmith").online;
    }));
    ann->connection().sendIM("bobsmith", "hello bob");
    bob->connection().sendIM("annexample", hostile);
    bob->connection().sendIM("annexample", unbroken);
    // Ann's conversation holds both directions: her one IM and Bob's two make the three waited
    // for.
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) {
        return c.conversations().contains("bobsmith") && c.conversations().at("bobsmith").size() == 3;
    }));
    // Sent after the IMs have arrived and waited for by itself, so that Bob is already typing when
    // the window opens.
    bob->connection().setTyping("annexample", true);
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return c.typing().contains("bobsmith"); }));

    auto client = makeClient();
    WindowRegistry windows(*client, *defaults, *ann->networks);
    const std::string target = MainWindowRules::outsideConversation(ann->id(), "bobsmith");
    NetworkIMWindow im(*ann->networks, client->conversations(), *defaults, windows, target);
    im.resize(420, 360);
    im.show();
    QTest::keyClicks(&im.draft(), "a draft");
    testing::saveScreenshots(im, "outside-im-window");

    NetworkInfoWindow info(*ann->networks, windows, target);
    info.resize(360, 400);
    info.show();
    // The profile label is absent until the window has its answer, so its appearance is what the
    // picture waits for.
    ASSERT_TRUE(eventually([&] { return info.findChild<QLabel*>("profile") != nullptr; }));
    testing::saveScreenshots(info, "outside-info-window");

    NetworkInfoWindow unavailable(*ann->networks, windows,
                                  MainWindowRules::outsideConversation(ann->id(), "nobody"));
    unavailable.resize(360, 400);
    unavailable.show();
    // No single widget marks the end of this lookup, so a fixed wait gives it time to be answered.
    QTest::qWait(200);
    testing::saveScreenshots(unavailable, "outside-info-unavailable");

    // "nothing" is no UUID, so the target names no account, though its key is still "bobsmith".
    // The window has to open and draw without a connection.
    NetworkIMWindow gone(*ann->networks, client->conversations(), *defaults, windows, "nothing/bobsmith");
    gone.resize(420, 360);
    gone.show();
    testing::saveScreenshots(gone, "outside-im-gone");
}

// A badge is drawn in the font it is sized in, whatever the font around it (a skin's face in a sheet),
// so its name shows whole, dark on the amber at 4.5:1 at least.
TEST_F(OutsidePictures, ABadgeShowsItsWholeNameInTheFontItIsSizedFor) {
    // Draws a badge as the child of a widget with the given font, which it would inherit if it set
    // none of its own. The holder owns the badge and deletes it on return; the picture is returned
    // by value.
    const auto drawnIn = [](const QFont& around, const QString& name) {
        QWidget holder;
        holder.setFont(around);
        auto* badge = new NetworkBadge(name, &holder);
        badge->resize(badge->sizeHint());
        QImage picture(badge->size(), QImage::Format_ARGB32);
        picture.fill(Qt::white);
        badge->render(&picture);
        return picture;
    };
    // Differs from the application font in size and slant as well as family, so inheriting it
    // would change the picture even where this family is not installed.
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPixelSize(20);
    serif.setItalic(true);
    for (const QString& name :
         {QStringLiteral("DEDE"), QStringLiteral("127.0.0.1"), QStringLiteral("aim.example.net")}) {
        EXPECT_EQ(NetworkBadge::shownName(name), OutsideText::line(name));
        const QImage plain = drawnIn(QApplication::font(), name);
        // QImage compares size as well as pixels, so a badge measured in the wrong font fails too.
        EXPECT_EQ(drawnIn(serif, name), plain) << name.toStdString();
        // Cuts half the height off each end and a pixel off top and bottom, so the white around
        // the badge is not read as its background. A badge 16 pixels high loses 8 at the left and
        // 8 at the right.
        const QRect inside = plain.rect().adjusted(plain.height() / 2, 1, -plain.height() / 2, -1);
        EXPECT_GE(testing::readBox(plain, inside).ratio, 4.5) << name.toStdString();
    }
}

TEST_F(OutsidePictures, BadgesAndLights) {
    QWidget strip;
    auto* row = new QHBoxLayout(&strip);
    row->addWidget(new NetworkBadge("DEDE"));
    row->addWidget(new NetworkBadge("aim.example.net"));
    for (const ConnectionLook look :
         {ConnectionLook::online, ConnectionLook::away, ConnectionLook::invisible, ConnectionLook::connecting,
          ConnectionLook::failed, ConnectionLook::offline}) {
        row->addWidget(new ConnectionLight(look));
    }
    strip.show();
    testing::saveScreenshots(strip, "outside-badges-and-lights");
    // Index 3 follows the order in the loop above: online, away, invisible, connecting. Changing
    // that list means changing this index.
    auto* connecting = strip.findChildren<ConnectionLight*>()[3];
    EXPECT_TRUE(connecting->pulsing());
    EXPECT_TRUE(eventually([&] { return connecting->opacity() < 0.9; }, 2000)) << "the light pulses";
    // Leaving the connecting look has to stop the pulse and also restore full opacity, or the
    // light could stay as dim as the pulse left it.
    connecting->setLook(ConnectionLook::online);
    EXPECT_FALSE(connecting->pulsing());
    EXPECT_EQ(connecting->opacity(), 1.0);
}

} // namespace
} // namespace velmorin
