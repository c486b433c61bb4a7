// A hostile server crowding a room Ada stands in, over the loopback server: twenty thousand arrivals,
// a room listed with more people than it holds, and people said to stand far outside the scene. The
// room holds no more than its capacity, the column lists them in order, and the scene paints them
// at its edges.
#include "app/rooms/people_column.hpp"
#include "app/tests/rooms/room_windows_fixture.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/text_limits.hpp"

#include <QAbstractItemModel>
#include <QListView>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

using testing::eventually;
using testing::Member;
using testing::RoomWindowsTest;

Occupant stranger(int number) {
    return {.name = "Stranger" + std::to_string(number), .avatar = "\U0001F642", .x = 0.1, .y = 0.6};
}

std::size_t held(const Member& member) {
    return member->rooms().rooms().at("den").occupants.size();
}

TEST_F(RoomWindowsTest, TwentyThousandArrivalsFillTheRoomToItsCapacityAndNoFurther) {
    auto window = enter("Den");
    grace->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 2; }));
    const std::size_t linesBefore = ada->rooms().rooms().at("den").log.size();

    for (int number = 0; number < 20'000; ++number) {
        server.send("Ada", server::Entered{.room = "Den", .occupant = stranger(number)});
    }
    // One of those let in leaves and a latecomer takes the place: both come after the whole crowd.
    server.send("Ada", server::Left{.room = "Den", .name = "Stranger19999"});
    server.send("Ada", server::Left{.room = "Den", .name = "Stranger0"});
    server.send("Ada",
                server::Entered{.room = "Den", .occupant = {.name = "latecomer", .avatar = "\U0001F642"}});
    const auto listed = [&](const std::string& name) {
        const std::vector<std::string> names = window->people().names();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    ASSERT_TRUE(eventually([&] { return listed("latecomer"); }, 180'000));

    const auto capacity = static_cast<std::size_t>(TextLimits::roomCapacity);
    EXPECT_EQ(held(ada), capacity);
    const std::vector<std::string> names = window->people().names();
    ASSERT_EQ(names.size(), capacity);
    EXPECT_FALSE(listed("Stranger0"));
    // By name without regard to case; the strangers first let in are the ones listed.
    std::vector<std::string> expected{"Ada", "Grace", "latecomer"};
    for (int number = 1; number < 23; ++number) {
        expected.push_back("Stranger" + std::to_string(number));
    }
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return unicode::lowercased(a) < unicode::lowercased(b);
    });
    EXPECT_EQ(names, expected);
    EXPECT_EQ(window->findChild<HeaderStrip*>("peopleHeader")->title(), QStringLiteral("In room (25)"));
    // A line for each arrival let in, the one leaving and the latecomer; none for those left out.
    const std::vector<ChatLine>& log = ada->rooms().rooms().at("den").log;
    EXPECT_EQ(log.size() - linesBefore, 23U + 1 + 1);
    EXPECT_EQ(log.back().text, "latecomer has joined the room");
    EXPECT_EQ(log[log.size() - 2].text, "Stranger0 has left the room");
    window->grab();

    // A room listed afresh with more people than it holds keeps Ada, wherever the list names her.
    std::vector<Occupant> crowd;
    for (int number = 0; number < 40; ++number) {
        crowd.push_back(stranger(number));
    }
    crowd.push_back({.name = "Ada", .avatar = "\U0001F98A"});
    server.send("Ada", server::RoomState{.room = server.room("Den")->info, .occupants = crowd});
    ASSERT_TRUE(eventually([&] { return !listed("latecomer"); }));
    EXPECT_EQ(window->people().names().size(), capacity);
    EXPECT_TRUE(listed("Ada"));
    EXPECT_TRUE(listed("Stranger23"));
    EXPECT_FALSE(listed("Stranger24"));
}

// One person arriving, changing or leaving touches their own row of the column and their own figure:
// the other rows are never read again, and the rows stay in the room's order.
TEST_F(RoomWindowsTest, OnePersonArrivingChangingOrLeavingTouchesOnlyTheirRow) {
    auto window = enter("Den");
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 1; }));
    QAbstractItemModel& rows = *window->people().list().model();
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    for (const char* name : {"Mia", "bo", "Zed", "Al"}) {
        server.send("Ada",
                    server::Entered{.room = "Den",
                                    .occupant = {.name = name, .avatar = "\U0001F642", .x = 0.5, .y = 0.5}});
    }
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 5; }));
    EXPECT_EQ(window->people().names(), (std::vector<std::string>{"Ada", "Al", "bo", "Mia", "Zed"}));
    EXPECT_EQ(inserted.count(), 4);
    const auto rowOf = [](const QList<QVariant>& call) { return call.at(0).toModelIndex().row(); };

    // Mia's avatar changes her row alone; Zed's step changes nothing the column shows but his row's record.
    server.send("Ada", server::AvatarChanged{.room = "Den", .name = "MIA", .avatar = "\U0001F98A"});
    server.send("Ada", server::Moved{.room = "Den", .name = "Zed", .x = 0.2, .y = 0.8});
    ASSERT_TRUE(eventually([&] { return changed.count() == 2; }));
    EXPECT_EQ(rowOf(changed.at(0)), 3);
    EXPECT_EQ(rowOf(changed.at(1)), 4);
    ASSERT_TRUE(eventually([&] {
        window->grab();
        const QPointF off = window->scene().drawnPoint("Zed") -
                            QPointF(0.2 * window->scene().width(), 0.8 * window->scene().height());
        return std::abs(off.x()) < 0.5 && std::abs(off.y()) < 0.5;
    }));

    server.send("Ada", server::Left{.room = "Den", .name = "BO"});
    ASSERT_TRUE(eventually([&] { return window->people().names().size() == 4; }));
    EXPECT_EQ(window->people().names(), (std::vector<std::string>{"Ada", "Al", "Mia", "Zed"}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(window->findChild<HeaderStrip*>("peopleHeader")->title(), QStringLiteral("In room (4)"));
    EXPECT_EQ(window->scene().drawnPoint("bo"), QPointF());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 4);
}

TEST_F(RoomWindowsTest, SomeoneSaidToStandFarOutsideTheSceneIsPaintedAtItsEdge) {
    auto window = enter("Den");
    SceneView& scene = window->scene();
    ASSERT_TRUE(eventually([&] { return scene.width() > 0; }));
    server.send(
        "Ada", server::Entered{.room = "Den",
                               .occupant = {.name = "Far", .avatar = "\U0001F642", .x = 1e308, .y = -1e308}});
    ASSERT_TRUE(eventually([&] { return ada->rooms().rooms().at("den").occupants.contains("far"); }));
    window->grab();
    EXPECT_EQ(scene.drawnPoint("Far"), QPointF(scene.width(), 0));

    // It glides to the opposite corner, painted all the way.
    server.send("Ada", server::Moved{.room = "Den", .name = "Far", .x = -1e308, .y = 1e308});
    ASSERT_TRUE(eventually([&] {
        window->grab();
        return scene.drawnPoint("Far") == QPointF(0, scene.height());
    }));
    // The session keeps what the server said.
    EXPECT_EQ(ada->rooms().rooms().at("den").occupants.at("far").x, -1e308);
}

} // namespace
} // namespace velmorin
