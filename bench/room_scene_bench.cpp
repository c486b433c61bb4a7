// A room's scene at 860 × 640 and 2x with 40 people, each wearing three props and saying something,
// rebuilt as the once-a-second tick rebuilds it; and the directory's order over 1,000 rooms.
#include "app/rooms/directory_rules.hpp"
#include "app/rooms/scene_view.hpp"
#include "bench/offscreen_main.hpp"

#include <QImage>
#include <QPainter>

#include <chrono>
#include <string>

namespace velmorin {
namespace {

// Times painting a crowded room into an image, and ordering a directory of 1,000 rooms. The room
// built here is filled once and then handed to a SceneView, which paints it whole in every
// iteration without being shown. The directory benchmark needs no scene: it passes the same rooms
// and topics to DirectoryRules each time.
JoinedRoom crowdedRoom() {
    JoinedRoom room(RoomInfo{.name = "Crowd", .scene = "rooftop"}, {});
    const Date now = std::chrono::system_clock::now();
    for (int i = 0; i < 40; ++i) {
        const std::string name = "member" + std::to_string(i);
        // Eight columns by five rows: i % 8 over 7.0 runs from 0 to 1, so x spans 0.05 to 0.95,
        // while the integer i / 8 gives y from 0.3 to 0.78. Member 13 is in column 5, row 1, at
        // about (0.69, 0.42).
        Occupant occupant{
            .name = name, .avatar = "\U0001F642", .x = 0.05 + 0.9 * (i % 8) / 7.0, .y = 0.3 + 0.12 * (i / 8)};
        occupant.props = std::vector<Prop>{{.emoji = "\U0001F3A9", .x = 0, .y = -0.85},
                                           {.emoji = "\U0001F576", .x = 0, .y = -0.05},
                                           {.emoji = "\U0001F388", .x = 0.8, .y = -0.9}};
        room.occupants.emplace(name, occupant);
        // The kinds cycle through the values 0 to 3, ten balloons of each.
        room.balloons.emplace(name, RoomBalloon{.text = "hello from " + name + ", how is everyone tonight?",
                                                .at = now,
                                                .kind = static_cast<Balloon::Kind>(i % 4)});
    }
    return room;
}

void sceneRebuild(benchmark::State& state) {
    ManualTimers timers;
    const JoinedRoom room = crowdedRoom();
    // The timers and the room are declared before the scene, so they outlive it.
    SceneView scene(
        room, "member0",
        SceneView::Clock{.timers = timers, .now = [] { return std::chrono::system_clock::now(); }}, {});
    scene.resize(860, 640);
    QImage image(QSize(860, 640) * 2, QImage::Format_ARGB32_Premultiplied);
    // The image has 1720 × 1280 pixels; this ratio lets the painter work in 860 × 640 units,
    // without which the scene would fill only a quarter of it.
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        QPainter painter(&image);
        scene.paintScene(painter);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(sceneRebuild)->Unit(benchmark::kMillisecond);

void directoryOrder(benchmark::State& state) {
    std::vector<RoomInfo> rooms;
    for (int i = 0; i < 1000; ++i) {
        // 7919 shares no factor with 1000, so the numbers 0 to 999 each come up once, out of
        // order: 0, 919, 838 and so on.
        rooms.push_back(
            RoomInfo{.name = (i % 3 == 0 ? "Caf\u00e9 " : "room ") + std::to_string(i * 7919 % 1000),
                     .category = "Category " + std::to_string(i % 12),
                     .pinned = i % 50 == 0});
    }
    const std::vector<std::string> topics{"Category 3", "Category 1", "Category 7"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(DirectoryRules::categories(rooms, topics));
    }
}
BENCHMARK(directoryOrder)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velmorin

VELMORIN_OFFSCREEN_BENCHMARK_MAIN();
