// Building the country picker: every sheet that shows one (the profile editor, Find People) makes a
// new one with all 249 countries as it opens.
#include "app/widgets/controls/country_picker.hpp"
#include "bench/offscreen_main.hpp"

namespace {

void buildCountryPicker(benchmark::State& state) {
    for (auto _ : state) {
        velmorin::CountryPicker picker(QStringLiteral("Country"), QStringLiteral("Anywhere"));
        benchmark::DoNotOptimize(picker.count());
    }
}
BENCHMARK(buildCountryPicker)->Unit(benchmark::kMillisecond);

} // namespace

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
