// The marks after a buddy's name in the buddy list: the own-account mark, the short newcomer badge
// (left out while the buddy is offline) and the classic client's badge.
#include "app/buddylist/buddy_list_window.hpp"
#include "app/buddylist/buddy_row_badges.hpp"
#include "app/frame/window_registry.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/people/people_test_support.hpp"
#include "app/widgets/controls/classic_badge.hpp"
#include "app/widgets/controls/host_mark.hpp"
#include "app/widgets/controls/new_badge.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"

namespace velmorin {
namespace {

TEST(BuddyRowBadgesTest, TheMarksTakeTheirWidthsInOrder) {
    BuddyRowLook none;
    // A row without marks takes no width at all, not even a gap, so its name can use the whole
    // line.
    EXPECT_EQ(BuddyRowBadges::width(none), 0);
    BuddyRowLook all;
    all.hostMark = true;
    all.newBadge = true;
    all.classicBadge = "TiK";
    // Each mark brings a gap of its own, so three marks cost three gaps plus the host mark's side
    // and the widths of the two badges in their short form.
    const double expected = 3 * BuddyRowBadges::gap + HostMark::side +
                            NewBadge::current(BadgeForm::short_).size().width() +
                            ClassicBadge::current("TiK", BadgeForm::short_).size().width();
    EXPECT_DOUBLE_EQ(BuddyRowBadges::width(all), expected);
    Presence offline{.name = "Bo", .status = Status::offline};
    // The flag is set and still must not reach the look: being offline wins over being new.
    offline.newMember = true;
    EXPECT_FALSE(BuddyRowLook::of(offline, false).newBadge);
}

class BuddyRowsPictureTest : public testing::TwoMembersTest {};

TEST_F(BuddyRowsPictureTest, RowsWithMarksLightAndDark) {
    ada->operators().setHost(HostAccount{.name = "Velmorin", .number = 1});
    // The unbroken name competes with a badge for the row's width, Grace carries both badges at
    // once, and Bo is an offline newcomer whose badge must be missing from the picture.
    Presence fresh{
        .name = "Averyveryverylongunbrokenbuddyname", .status = Status::online, .avatar = "\U0001F331"};
    fresh.newMember = true;
    Presence classic{.name = "Grace", .status = Status::online, .avatar = "\U0001F4BE"};
    classic.classic = "TiK";
    classic.newMember = true;
    Presence gone{.name = "Bo", .status = Status::offline, .avatar = "\U0001F438"};
    gone.newMember = true;
    ada->buddyList().setBuddies(
        {{"averyveryverylongunbrokenbuddyname", fresh},
         {"grace", classic},
         {"bo", gone},
         {"velmorin", Presence{.name = "Velmorin", .status = Status::online, .avatar = "\U0001F4AC"}}});
    // The window is built from references to these three, so they are declared outside the factory
    // and outlive whatever it returns.
    auto defaults = UserDefaults::inMemory();
    WindowRegistry windows(*ada, *defaults);
    Networks networks;
    testing::saveLightAndDark(
        [&]() -> std::unique_ptr<QWidget> {
            // The factory makes a new window on each call and gives it away, so no state is
            // carried from one picture to another.
            auto list = std::make_unique<BuddyListWindow>(SessionModels::buddyListWindow(*ada), networks,
                                                          *defaults, windows);
            list->resize(300, 400);
            return list;
        },
        QStringLiteral("buddy-rows-badges"));
}

} // namespace
} // namespace velmorin
