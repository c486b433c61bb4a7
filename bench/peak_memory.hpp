#pragma once
// The process's peak resident memory so far, in MiB: what the benchmarks report as their memory.
// A benchmark of many parts starts each part's peak afresh (startPeak) and reads it with peakSinceStart.
#include <sys/resource.h>

#include <fstream>
#include <string>
#include <string_view>

namespace velmorin::bench {

inline double peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

namespace detail {
// A "Name:   123 kB" line of /proc/self/status, in MiB; 0 when the kernel doesn't tell.
inline double statusMegabytes(std::string_view name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
            return std::stod(line.substr(name.size() + 1)) / 1024.0;
        }
    }
    return 0;
}
} // namespace detail

// The resident memory now, in MiB.
inline double residentMegabytes() {
    return detail::statusMegabytes("VmRSS");
}

// Sets the peak back to what is resident now (Linux's clear_refs, value 5).
inline void startPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident memory since startPeak(), in MiB.
inline double peakSinceStart() {
    return detail::statusMegabytes("VmHWM");
}

} // namespace velmorin::bench
