// Reading whole archives with Zip::files against zlib's inflate and crc32 doing the same work
// (a buffer for each file, inflate or copy, check the CRC), and CRC-32 alone against zlib's.
// Archives are made with `zip` from this computer's PNG icons and documents.
#include "bench/system_samples.hpp"
#include "bench/zlib_yardstick.hpp"
#include "protocol/packages/zip/crc32.hpp"
#include "protocol/packages/zip/zip.hpp"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using velmorin::Bytes;
using velmorin::Zip;
namespace samples = velmorin::bench;

// Made on the first call and kept. The benchmarks call it before their timed loops, so gathering
// and zipping the samples isn't timed, and both readers get the same bytes.
const Bytes& iconArchive() {
    static const Bytes archive = samples::zipOf(samples::iconFiles(16'000'000));
    return archive;
}

const Bytes& documentArchive() {
    static const Bytes archive = samples::zipOf(samples::documentFiles(4'000'000));
    return archive;
}

// Throughput is counted in unpacked bytes, so the two readers compare by what they produce,
// however well the archive packed. Called after the timed loop.
int64_t unpackedSize(const Bytes& archive) {
    int64_t total = 0;
    for (const auto& entry : samples::zipEntries(archive)) {
        total += entry.size;
    }
    return total;
}

void filesOurs(benchmark::State& state, const Bytes& archive) {
    for (auto _ : state) {
        // The shift is done in 64 bits, since 1 << 32 would overflow a 32-bit int.
        auto files = Zip::files(archive, 100'000, int64_t{1} << 32);
        benchmark::DoNotOptimize(files.data());
    }
    state.SetBytesProcessed(state.iterations() * unpackedSize(archive));
}

void filesZlib(benchmark::State& state, const Bytes& archive) {
    // Read once ahead of the loop, so zlib's time covers only the unpacking and checking, while
    // Zip::files starts from the whole archive in each round.
    const auto entries = samples::zipEntries(archive);
    for (auto _ : state) {
        std::vector<Zip::File> files;
        for (const auto& entry : entries) {
            // Has its full size from the start, because zlibInflateRaw fills the buffer it is
            // given and never grows it.
            Bytes data(entry.size);
            // Method 8 is deflate in the zip format; an entry with another method is copied as it
            // stands. An empty one skips the copy, as data() may then be null, which memcpy
            // doesn't allow.
            if (entry.method == 8) {
                samples::zlibInflateRaw(entry.data, data);
            } else if (!data.empty()) {
                std::memcpy(data.data(), entry.data.data(), data.size());
            }
            // A mismatch throws, so a wrong result ends the run instead of being timed.
            if (crc32(0, data.data(), static_cast<uInt>(data.size())) != entry.crc) {
                throw std::runtime_error("zlib crc32");
            }
            files.push_back({entry.name, std::move(data)});
        }
        benchmark::DoNotOptimize(files.data());
    }
    state.SetBytesProcessed(state.iterations() * unpackedSize(archive));
}

void Icons_Ours(benchmark::State& state) {
    filesOurs(state, iconArchive());
}
void Icons_Zlib(benchmark::State& state) {
    filesZlib(state, iconArchive());
}
void Documents_Ours(benchmark::State& state) {
    filesOurs(state, documentArchive());
}
void Documents_Zlib(benchmark::State& state) {
    filesZlib(state, documentArchive());
}

// CRC-32 over 4 MB and over 4 KB, a typical icon.
const Bytes& noise() {
    // The fixed seed gives the same bytes in each run. The cast keeps the low 8 bits of each draw.
    static const Bytes data = [] {
        std::mt19937 random(32);
        Bytes out(4'000'000);
        for (auto& byte : out) {
            byte = static_cast<uint8_t>(random());
        }
        return out;
    }();
    return data;
}

void CRC32_Ours(benchmark::State& state) {
    // Views the first range(0) bytes of the noise, so an Arg above its 4,000,000 bytes would read
    // past the end.
    const velmorin::ByteView data(noise().data(), static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(velmorin::CRC32::of(data));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void CRC32_Zlib(benchmark::State& state) {
    const auto size = static_cast<uInt>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0, noise().data(), size));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Icons_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Icons_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(Documents_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Documents_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(CRC32_Ours)->Arg(4096)->Arg(4'000'000);
BENCHMARK(CRC32_Zlib)->Arg(4096)->Arg(4'000'000);

} // namespace

BENCHMARK_MAIN();
