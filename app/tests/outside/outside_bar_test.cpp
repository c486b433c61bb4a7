// The network bar and an outside buddy's row menu on real stores signed on to the loopback OSCAR server.
#include "app/appearance/look.hpp"
#include "app/outside/network_badge.hpp"
#include "app/outside/network_bar.hpp"
#include "app/outside/network_row_menu.hpp"
#include "app/outside/network_rules.hpp"
#include "app/outside/network_status_row.hpp"
#include "app/tests/outside/outside_test_support.hpp"
#include "app/widgets/time/screen_clock.hpp"

#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;

class OutsideBar : public testing::OutsideWindowFixture {};

TEST_F(OutsideBar, TakesNoSpaceWithoutAccounts) {
    auto client = makeClient();
    Networks networks;
    NetworkBar bar(client->account(), client->connectionStatus(), networks);
    // Asks isHidden() because the bar is never shown here: isVisible() would be false in that case
    // with or without accounts.
    EXPECT_TRUE(bar.isHidden());
}

TEST_F(OutsideBar, AChipSetsAnAwayMessageTheOtherClientSees) {
    auto ann = member("Ann Example", "ann-pass");
    auto bob = member("Bob Smith", "bob-pass");
    // Set before signing on, so the tooltip checked below has a known status to show.
    ann->networks->setStatus(ann->id(), NetworkStatus::available());
    // A second account that cannot sign on keeps its chip, faded.
    NetworkAccount other = NetworkAccount::make("Other One");
    other.host = "aim.example.net";
    other.kind = AIMProtocol::toc;
    ann->networks->save(other, std::nullopt);
    ASSERT_TRUE(ann->signOn());
    ASSERT_TRUE(bob->signOn());
    auto client = makeClient();
    QWidget window;
    // The window owns the bar and is declared after the client and the members, so the bar is
    // destroyed before the stores it refers to.
    auto* bar = new NetworkBar(client->account(), client->connectionStatus(), *ann->networks, &window);
    window.show();
    ASSERT_FALSE(bar->isHidden());
    auto* chip = qobject_cast<QToolButton*>(bar->chip(ann->id()));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->findChild<QLabel*>()->text(), "127.0.0.1");
    EXPECT_EQ(chip->findChild<ConnectionLight*>()->look(), ConnectionLook::online);
    EXPECT_EQ(chip->toolTip(), "Ann Example on 127.0.0.1: Available");
    auto* otherChip = bar->chip(QUuid::fromString(QString::fromStdString(other.id)));
    ASSERT_NE(otherChip, nullptr);
    EXPECT_EQ(otherChip->findChild<ConnectionLight*>()->look(), ConnectionLook::offline);

    // Sends by hand the signal a menu gives before it opens, so entries that are filled in at that
    // point are there to read without a popup on the screen.
    emit chip->menu()->aboutToShow();
    QStringList titles;
    for (QAction* action : chip->menu()->actions()) {
        titles << action->text();
    }
    EXPECT_TRUE(titles.contains("Sign Off")) << titles.join('|').toStdString();
    EXPECT_TRUE(titles.contains("Away…"));

    bar->askAway(ann->id());
    ASSERT_NE(bar->awayPrompt(), nullptr);
    // The white space around the text is trimmed: the account ends up with "at lunch". Closing the
    // prompt with done() stands for a click on OK.
    bar->awayPrompt()->setTextValue("  at lunch \n");
    bar->awayPrompt()->done(QDialog::Accepted);
    EXPECT_EQ(ann->connection().account().status, NetworkStatus::away("at lunch"));
    // Shows that the status went through the server and not just into Ann's own account. Buddies
    // are looked up by their name in lower case without spaces, so Ann Example is annexample.
    EXPECT_TRUE(bob->waitFor([](NetworkConnection& c) {
        return c.buddies().contains("annexample") && c.buddies().at("annexample").away;
    }));
    // The account's status changes at once, but the light is polled, as it may follow only when
    // the connection reports back; the tooltip is read after that.
    EXPECT_TRUE(
        eventually([&] { return chip->findChild<ConnectionLight*>()->look() == ConnectionLook::away; }));
    EXPECT_EQ(chip->toolTip(), "Ann Example on 127.0.0.1: Away: at lunch");
    bar->resize(320, bar->height());
    testing::saveScreenshots(*bar, "outside-network-bar");

    // A blank away message becomes "Away"; the prompt opens with the account's own message.
    bar->askAway(ann->id());
    EXPECT_EQ(bar->awayPrompt()->textValue(), "at lunch");
    bar->awayPrompt()->setTextValue(" \t ");
    bar->awayPrompt()->done(QDialog::Accepted);
    EXPECT_EQ(ann->connection().account().status, NetworkStatus::away("Away"));
}

TEST_F(OutsideBar, ARowsMenuOpensTheRightWindowsAndMovesTheBuddyOnTheServer) {
    auto ann = member("Ann Example", "ann-pass");
    ASSERT_TRUE(ann->signOn());
    // The groups may arrive after the sign-on itself, and the move at the end needs them.
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return !c.groups().empty(); }));
    OSCARBuddy bob;
    bob.name = "Bob Smith";
    const ListRow row = ListRow::aim(bob, ann->connection(), "Buddies");
    std::vector<std::pair<std::string, std::string>> opened;
    // The group is spelled BUDDIES here and Buddies in the row, so the entry for the buddy's
    // present group has to be recognised whatever the letter case. The callback notes what would
    // be opened instead of opening windows.
    const auto items = NetworkRowMenu::items(
        *row.outside(), {"BUDDIES", "Work"},
        [&](const std::string& kind, const std::string& target) { opened.emplace_back(kind, target); });
    // A window's target is the account's id, a slash and the buddy's name in lower case without
    // spaces.
    const std::string target = ann->account.id + "/bobsmith";
    MenuItem::find(items, "Send Instant Message")->run(false);
    MenuItem::find(items, "Get Info")->run(false);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_pair(std::string("aim"), target));
    EXPECT_EQ(opened[1], std::make_pair(std::string("aiminfo"), target));
    const MenuItem* move = MenuItem::find(items, "Move to");
    ASSERT_NE(move, nullptr);
    // The entries follow the order of the groups passed in: index 0 is the group Bob is in already
    // and can't be chosen, index 1 is Work.
    EXPECT_FALSE(move->items[0].enabled) << "Bob is in Buddies";
    move->items[1].run(false);
    // Waits for Ann's groups to show Work with exactly one buddy, under the full spelling of the
    // name rather than the shortened key.
    EXPECT_TRUE(ann->waitFor([](NetworkConnection& c) {
        return std::any_of(c.groups().begin(), c.groups().end(), [](const OSCARGroup& g) {
            return g.name == "Work" && g.buddies == std::vector<std::string>{"Bob Smith"};
        });
    }));
}

TEST_F(OutsideBar, ASkinsWindowSurfaceShowsThroughTheBar) {
    // The look is shared by the whole process, so it is kept and put back at the end. The checks
    // in between are EXPECTs, which don't leave the test early and skip that.
    const Look before = LookSource::shared().look();
    auto ann = member("Ann Example", "ann-pass");
    auto client = makeClient();
    NetworkBar bar(client->account(), client->connectionStatus(), *ann->networks);
    EXPECT_TRUE(bar.autoFillBackground()) << "no skin: the bar's own surface";
    auto skin = std::make_shared<SkinInUse>();
    skin->manifest.surfaces = std::map<std::string, SkinSurface>{{"strip", {.ink = "#123456"}}};
    // The same bar is used throughout: it has to follow each new look while it exists. A surface
    // for another part, strip, changes nothing; only one named window makes the bar stop filling
    // its background.
    LookSource::shared().setLook(Look{.skin = skin});
    EXPECT_TRUE(bar.autoFillBackground()) << "a skin without a window surface";
    auto windowed = std::make_shared<SkinInUse>();
    windowed->manifest.surfaces = std::map<std::string, SkinSurface>{{"window", {.ink = "#123456"}}};
    LookSource::shared().setLook(Look{.skin = windowed});
    EXPECT_FALSE(bar.autoFillBackground());
    LookSource::shared().setLook(before);
    EXPECT_TRUE(bar.autoFillBackground());
}

TEST_F(OutsideBar, TheStatusRowCountsDownToTheRetryAndSignsOn) {
    // A server that has gone away: the sign-on fails and a retry is due.
    const uint16_t port = oscar.port();
    oscar.stop();
    // On a clock of the connection's own, years from the system's: the countdown is read on it.
    Date now = dateFromMilliseconds(978'307'200'000);
    // The clock reads the local variable by reference, so moving it forward further down moves the
    // connection's time. It stands still otherwise, which keeps the countdown exact however long
    // the test takes.
    testing::OutsideMember ann("Ann Example", AIMProtocol::oscar, port, "ann-pass",
                               NetworkServices{.clock = [&now] { return now; }});
    NetworkStatusRow row(*ann.networks, ann.connection());
    row.show();
    EXPECT_EQ(row.text(), "Signed off");
    ann.networks->signOn(ann.id());
    ASSERT_TRUE(ann.waitFor([](NetworkConnection& c) { return c.state().retryAt.has_value(); }))
        << ann.connection().state().text.sent();
    EXPECT_FALSE(row.text().isEmpty());
    ASSERT_TRUE(row.countdown().startsWith("Trying again in ")) << row.countdown().toStdString();
    const int64_t left = NetworkBarRules::secondsUntil(*ann.connection().state().retryAt, now);
    // More than one second must be left, so that a second later there is still a countdown to
    // show.
    EXPECT_GT(left, 1);
    EXPECT_EQ(row.countdown().toStdString(),
              NetworkBarRules::countdown(*ann.connection().state().retryAt, now));
    // It ticks each second it is shown, a second less on the connection's clock.
    EXPECT_TRUE(ScreenClock::ticking(ScreenClock::Cadence::second));
    // The time moves first and the tick follows, because the row reads the clock when it is
    // ticked. With 5 seconds left, the text would go to "Trying again in 4s". Ticking by hand
    // spares a real second's wait.
    now += std::chrono::seconds(1);
    ScreenClock::tick(ScreenClock::Cadence::second);
    EXPECT_EQ(row.countdown(), QStringLiteral("Trying again in %1s").arg(left - 1));
    row.resize(280, row.heightForWidth(280));
    testing::saveScreenshots(row, "outside-status-row-retry");
    ASSERT_TRUE(oscar.restart());
    // With the server back, the button signs on at once; the connection's clock hasn't reached the
    // time of the retry.
    child<QPushButton>(row, "signOn")->click();
    EXPECT_TRUE(ann.waitFor([](NetworkConnection& c) { return c.isOnline(); }))
        << ann.connection().state().text.sent();
}

} // namespace
} // namespace velmorin
