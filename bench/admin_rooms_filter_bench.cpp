// The admin panel's rooms filter: each keystroke in the filter field runs it over every loaded room,
// here 5,000 rooms whose four fields were case-folded once at the load, as the operator types
// "lounge"; and that folding itself.
#include "app/admin/rooms_pane_rules.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<velmorin::AdminRoom> manyRooms() {
    static const char* const categories[] = {"Games", "Music", "Member Rooms", "Art", "Straße"};
    std::vector<velmorin::AdminRoom> rooms;
    for (int index = 0; index < 5000; ++index) {
        const std::string number = std::to_string(index);
        rooms.push_back(
            {.name = (index % 50 == 0 ? "Lounge " : "Room ") + number,
             .category = categories[index % 5],
             .topic = index % 3 == 0 ? "A topic about tabletop games and Ünïcödé " + number : std::string(),
             .owner = "member_" + number,
             .ownerNumber = 10000 + index});
    }
    return rooms;
}

void foldOnLoad(benchmark::State& state) {
    const std::vector<velmorin::AdminRoom> rooms = manyRooms();
    for (auto _ : state) {
        benchmark::DoNotOptimize(velmorin::AdminRoomsRules::folded(rooms));
    }
}
BENCHMARK(foldOnLoad)->Unit(benchmark::kMillisecond);

void filterPerKeystroke(benchmark::State& state) {
    const std::vector<velmorin::AdminRoomsRules::FoldedRoom> rooms =
        velmorin::AdminRoomsRules::folded(manyRooms());
    const std::string typed = "lounge";
    const std::string filter = typed.substr(0, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(velmorin::AdminRoomsRules::shown(rooms, filter));
    }
}
BENCHMARK(filterPerKeystroke)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
