#pragma once
// The main() of a benchmark that draws widgets: an offscreen application, then the benchmarks.
#include <QApplication>

#include <benchmark/benchmark.h>

namespace velmorin::bench {

// Runs the benchmarks the arguments pick in an offscreen application, then `verdict` (the program's
// status) while the application still stands.
template <class Verdict> int runOffscreen(int argc, char** argv, Verdict verdict) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return verdict();
}

} // namespace velmorin::bench

#define VELMORIN_OFFSCREEN_BENCHMARK_MAIN()                                                                  \
    int main(int argc, char** argv) {                                                                        \
        return velmorin::bench::runOffscreen(argc, argv, [] { return 0; });                                  \
    }
