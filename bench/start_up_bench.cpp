// From nothing to a painted sign-on form: the session, the window registry, the main window and one
// full paint, as a start of the program does them.
#include "app/frame/window_registry.hpp"
#include "bench/offscreen_main.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

void startUpToAPaintedForm(benchmark::State& state) {
    velmorin::Keychain::setBackend(velmorin::makeMemoryKeychain());
    for (auto _ : state) {
        auto defaults = velmorin::UserDefaults::inMemory();
        velmorin::ChatClient client(velmorin::ChatClient::Environment{.defaults = defaults.get()});
        velmorin::WindowRegistry windows(client, *defaults);
        QWidget* main = windows.open("main");
        benchmark::DoNotOptimize(main->grab());
    }
}
BENCHMARK(startUpToAPaintedForm)->Unit(benchmark::kMillisecond);

} // namespace

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
