#pragma once
// The main() of a benchmark that draws widgets: an offscreen application, then the benchmarks.
#include <QApplication>

#include <benchmark/benchmark.h>

#define VELMORIN_OFFSCREEN_BENCHMARK_MAIN()                                                                  \
    int main(int argc, char** argv) {                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        QApplication application(argc, argv);                                                                \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
