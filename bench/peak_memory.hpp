#pragma once
// The process's peak resident memory so far, in MiB: what the benchmarks report as their memory.
#include <sys/resource.h>

namespace velmorin::bench {

inline double peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace velmorin::bench
