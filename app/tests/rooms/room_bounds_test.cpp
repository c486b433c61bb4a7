// What a hostile server sends a room is cut to the records' limits before the scene or the log lays
// it out: a prop of any size or offset, thousands of doors and a balloon of any length cost bounded
// memory and time.
#include "app/rooms/room_bounds.hpp"
#include "app/rooms/scene_painting.hpp"
#include "app/rooms/scene_view.hpp"
#include "app/tests/app_test_support.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QFile>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <limits>

namespace velmorin {
namespace {

// The process's peak resident memory since the last reset, in bytes.
int64_t peakResident() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
        }
    }
    return 0;
}

void resetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

std::vector<Door> manyDoors(int count) {
    std::vector<Door> doors;
    for (int i = 0; i < count; ++i) {
        doors.push_back(Door{.id = "door" + std::to_string(i),
                             .x = 0.02 + 0.07 * (i % 14),
                             .y = 0.05,
                             .width = 0.05,
                             .height = 0.2,
                             .target = "Room " + std::to_string(i)});
    }
    return doors;
}

TEST(RoomBounds, PropsAreCutToTheirLimits) {
    struct Case {
        const char* what;
        Prop sent;
        Prop drawn;
    };
    const double endless = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"within", Prop{.emoji = "a", .x = 0.75, .y = -0.85, .size = 1.5},
         Prop{.emoji = "a", .x = 0.75, .y = -0.85, .size = 1.5}},
        {"no size", Prop{.emoji = "a"}, Prop{.emoji = "a"}},
        {"too big, too far", Prop{.emoji = "a", .x = 100000, .y = -100000, .size = 1000},
         Prop{.emoji = "a", .x = 1, .y = -1, .size = 2}},
        {"too small", Prop{.emoji = "a", .size = 0.01}, Prop{.emoji = "a", .size = 0.5}},
        {"negative", Prop{.emoji = "a", .size = -3}, Prop{.emoji = "a", .size = 0.5}},
        {"not finite", Prop{.emoji = "a", .x = endless, .size = endless},
         Prop{.emoji = "a", .x = 0, .size = 1}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const Occupant drawn =
            RoomBounds::drawn(Occupant{.name = "Sam", .props = std::vector<Prop>{each.sent}});
        ASSERT_TRUE(drawn.props);
        EXPECT_EQ(drawn.props->front(), each.drawn);
    }
    // Three worn at most, the first three.
    const Occupant crowded = RoomBounds::drawn(
        Occupant{.name = "Sam",
                 .props = std::vector<Prop>{{.emoji = "1"}, {.emoji = "2"}, {.emoji = "3"}, {.emoji = "4"}}});
    ASSERT_EQ(crowded.props->size(), 3U);
    EXPECT_EQ(crowded.props->back().emoji, "3");
}

TEST(RoomBounds, PeopleStandWithinTheScene) {
    struct Case {
        const char* what;
        double x, y;
        double drawnX, drawnY;
    };
    const double endless = std::numeric_limits<double>::infinity();
    const double nothing = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"within, edges included", 0.25, 1, 0.25, 1},
        {"far outside", 1e308, -1e308, 1, 0},
        {"just outside", -0.001, 1.001, 0, 1},
        {"not finite", endless, nothing, 0.5, 0.5},
        {"not finite, the other way", -endless, -nothing, 0.5, 0.5},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const Occupant drawn = RoomBounds::drawn(Occupant{.name = "Sam", .x = each.x, .y = each.y});
        EXPECT_EQ(drawn.x, each.drawnX);
        EXPECT_EQ(drawn.y, each.drawnY);
    }
}

// A long name's label ends with an ellipsis within a few words' width: it never spans the scene over
// the doors, however long the name, and a short name's label holds it whole.
TEST(RoomBounds, ANamesLabelStaysNarrowHoweverLongTheName) {
    const QRectF scene(0, 0, 800, 600);
    const double shortWidth =
        AvatarView::layout(Occupant{.name = "Sam", .x = 0.5, .y = 0.5}, scene.center(), scene).label.width();
    for (const std::size_t length : {std::size_t{3'000}, std::size_t{100'000}}) {
        SCOPED_TRACE(length);
        const Occupant occupant{.name = "Gh\u009Cost " + std::string(length, 'Q'), .x = 0.5, .y = 0.5};
        const QRectF label = AvatarView::layout(occupant, scene.center(), scene).label;
        EXPECT_LT(label.width(), scene.width() / 3);
        EXPECT_GT(label.width(), shortWidth);
    }
}

TEST(RoomBounds, DoorsAreCutToTheirLimits) {
    RoomInfo info{.name = "Den"};
    info.doors = manyDoors(2000);
    const RoomInfo drawn = RoomBounds::drawn(info);
    ASSERT_EQ(drawn.doors->size(), 12U);
    EXPECT_EQ(drawn.doors->back().id, "door11");
    EXPECT_FALSE(RoomBounds::drawn(RoomInfo{.name = "Den"}).doors);

    // A door is held within the scene as people are; a size that is no number draws nothing.
    info.doors = std::vector<Door>{Door{.id = "far",
                                        .x = 1e308,
                                        .y = -1e308,
                                        .width = std::numeric_limits<double>::infinity(),
                                        .height = std::numeric_limits<double>::quiet_NaN()}};
    const Door far = RoomBounds::drawn(info).doors->front();
    EXPECT_EQ(std::vector<double>({far.x, far.y, far.width, far.height}), std::vector<double>({1, 0, 0, 0}));
}

TEST(RoomBounds, AHostileSceneDrawsInBoundedMemoryAndTime) {
    JoinedRoom room(RoomInfo{.name = "Den", .scene = "lobby"}, {});
    room.info.doors = manyDoors(2000);
    room.occupants.emplace("sam",
                           Occupant{.name = "Sam",
                                    .avatar = "\U0001F642",
                                    .x = 0.5,
                                    .y = 0.6,
                                    .props = std::vector<Prop>{
                                        Prop{.emoji = "\U0001F3A9", .x = 100000, .y = 100000, .size = 1000},
                                        Prop{.emoji = "\U0001F451", .size = 1000, .covers = true}}});
    room.balloons.emplace(
        "sam", RoomBalloon{.text = std::string(200000, 'w'), .at = std::chrono::system_clock::now()});
    ManualTimers timers;
    std::vector<std::string> doors;
    int moves = 0;
    SceneView view(room, "Ada",
                   SceneView::Clock{.timers = timers, .now = [] { return std::chrono::system_clock::now(); }},
                   SceneView::Actions{.onMove = [&](double, double) { ++moves; },
                                      .onDoor = [&](const Door& door) { doors.push_back(door.id); }});
    view.resize(1400, 400);

    resetPeakResident();
    const int64_t before = peakResident();
    const auto started = std::chrono::steady_clock::now();
    QImage image(QSize(2800, 800), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    view.paintScene(painter);
    painter.end();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(peakResident() - before, int64_t{96} << 20);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_LE(unicode::graphemeCount(*view.balloonOf("Sam").text), 4000U);

    // The twelfth door is there; the thirteenth, drawn nowhere, takes no click.
    const QSizeF area = view.size();
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      SceneGeometry::doorRect(room.info.doors->at(11), area).center().toPoint());
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      SceneGeometry::doorRect(room.info.doors->at(12), area).center().toPoint());
    EXPECT_EQ(doors, std::vector<std::string>{"door11"});
    EXPECT_EQ(moves, 1);
}

} // namespace
} // namespace velmorin
