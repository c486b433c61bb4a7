// Playing an event from a synthesised pack: the first play looks the sound up and renders it, every
// later one finds it in the cache.
#include "app/platform/sound_lookup.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/sounds/sound_board.hpp"

#include <benchmark/benchmark.h>

namespace velmorin {
namespace {

struct QuietBoard {
    QuietBoard() { SoundBoard::useDefaults(defaults.get()); }
    ~QuietBoard() { SoundBoard::useDefaults(nullptr); }
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
};

void FirstPlayOfAnEvent(benchmark::State& state) {
    QuietBoard board;
    SoundLookup sounds;
    for (auto _ : state) {
        sounds.clear();
        benchmark::DoNotOptimize(sounds.sound(SoundEvent::signOn, "chiptune"));
    }
}
BENCHMARK(FirstPlayOfAnEvent);

void CachedPlayOfAnEvent(benchmark::State& state) {
    QuietBoard board;
    SoundLookup sounds;
    sounds.sound(SoundEvent::signOn, "chiptune");
    for (auto _ : state) {
        benchmark::DoNotOptimize(sounds.sound(SoundEvent::signOn, "chiptune"));
    }
}
BENCHMARK(CachedPlayOfAnEvent);

} // namespace
} // namespace velmorin

BENCHMARK_MAIN();
