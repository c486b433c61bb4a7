#pragma once
// What the catalogue benchmarks share around their kinds: numbers set from the environment, and the run
// itself: a home of its own for the chat logs, settings and caches a kind writes, the offscreen platform,
// an in-memory keyring, and Google Benchmark over the arguments the catalogue left.
#include "bench/catalogue_growth.hpp"
#include "clientkit/keychain/keychain.hpp"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace velmorin::bench {

inline int64_t fromEnvironment(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoll(value) : fallback;
}

// Registers the kinds with `registerKinds` and runs those the arguments pick.
inline void runCatalogue(std::vector<char*> args, const std::function<void()>& registerKinds) {
    QTemporaryDir home;
    useHome(home);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int count = static_cast<int>(args.size());
    QApplication application(count, args.data());
    Keychain::setBackend(makeMemoryKeychain());
    registerKinds();
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

} // namespace velmorin::bench
