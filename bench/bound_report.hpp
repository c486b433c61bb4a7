#pragma once
// A bench whose every case must stay under one bound: each case is run six times and its quickest
// kept, so that a busy machine's pauses don't count, and the end of the report is a table of each
// case's input, size and quickest time with "pass" or "FAIL" against the bound. The exit code is
// that of the run, not of the table: a bench is read, not gated.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace velmorin::bench {

// The quickest of a case's repetitions.
inline double quickest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Shows the runs as the console does, and keeps each case's quickest for the closing table.
class BoundReport : public benchmark::ConsoleReporter {
public:
    explicit BoundReport(double boundMs) : boundMs_(boundMs) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "min") {
                continue;
            }
            const auto bytes = run.counters.find("bytes");
            rows_.push_back({run.run_name.str(), run.report_label,
                             bytes == run.counters.end() ? 0.0 : bytes->second.value,
                             run.GetAdjustedRealTime() * millisecondsIn(run.time_unit)});
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::size_t failed = 0;
        std::printf("\nEach case's quickest of its runs against %.0f ms:\n", boundMs_);
        std::printf("%-44s %-24s %9s %10s  %s\n", "reader", "input", "bytes", "ms", "");
        for (const Row& row : rows_) {
            const bool within = row.ms < boundMs_;
            failed += within ? 0 : 1;
            std::printf("%-44s %-24s %9.0f %10.3f  %s\n", row.name.c_str(), row.input.c_str(), row.bytes,
                        row.ms, within ? "pass" : "FAIL");
        }
        std::printf("%zu of %zu under %.0f ms\n", rows_.size() - failed, rows_.size(), boundMs_);
    }

private:
    struct Row {
        std::string name;
        std::string input;
        double bytes;
        double ms;
    };

    static double millisecondsIn(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1;
        case benchmark::kSecond:
            return 1e3;
        }
        return 1;
    }

    double boundMs_;
    std::vector<Row> rows_;
};

// Runs every registered case six times unless the command line says otherwise, with its quickest
// reported, and ends with the table of cases against `boundMs`.
inline int runWithin(double boundMs, int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    std::string repetitions = "--benchmark_repetitions=6";
    // Given before the member's own flags, so that the caller's win.
    args.push_back(repetitions.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    BoundReport report(boundMs);
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}

} // namespace velmorin::bench
