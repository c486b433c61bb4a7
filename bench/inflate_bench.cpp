// Our inflate against zlib's on the kinds of data packages hold: English text (manifests, read-me
// files) and the picture data of a skin, here this computer's own PNG icons as `zip` packed them.
// Compare the bytes_per_second of the Ours/Zlib pairs.
#include "bench/system_samples.hpp"
#include "bench/zlib_yardstick.hpp"
#include "protocol/packages/zip/inflate.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using velmorin::Bytes;
using velmorin::ByteView;

struct Stream {
    Bytes packed;
    std::size_t size = 0;
};

// About 4 MB of the system's documents as one deflate stream.
const std::vector<Stream>& textStreams() {
    static const std::vector<Stream> streams = [] {
        const Bytes text = velmorin::bench::englishText(4'000'000);
        return std::vector<Stream>{{velmorin::bench::zlibDeflateRaw(text), text.size()}};
    }();
    return streams;
}

// Every entry `zip` chose to deflate in an archive of the system's PNG icons.
const std::vector<Stream>& pictureStreams() {
    static const std::vector<Stream> streams = [] {
        const Bytes archive = velmorin::bench::zipOf(velmorin::bench::iconFiles(16'000'000));
        std::vector<Stream> out;
        for (const auto& entry : velmorin::bench::zipEntries(archive)) {
            if (entry.method == 8) {
                out.push_back({Bytes(entry.data.begin(), entry.data.end()), entry.size});
            }
        }
        return out;
    }();
    return streams;
}

int64_t totalSize(const std::vector<Stream>& streams) {
    int64_t total = 0;
    for (const Stream& stream : streams) {
        total += static_cast<int64_t>(stream.size);
    }
    return total;
}

void inflateOurs(benchmark::State& state, const std::vector<Stream>& streams) {
    for (auto _ : state) {
        for (const Stream& stream : streams) {
            Bytes out = velmorin::Inflate::run(stream.packed, static_cast<int64_t>(stream.size));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * totalSize(streams));
}

// zlib as a reader would use it: a fresh output buffer for each stream.
void inflateZlib(benchmark::State& state, const std::vector<Stream>& streams) {
    for (auto _ : state) {
        for (const Stream& input : streams) {
            Bytes out(input.size);
            velmorin::bench::zlibInflateRaw(input.packed, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * totalSize(streams));
}

void Text_Ours(benchmark::State& state) {
    inflateOurs(state, textStreams());
}
void Text_Zlib(benchmark::State& state) {
    inflateZlib(state, textStreams());
}
void Pictures_Ours(benchmark::State& state) {
    inflateOurs(state, pictureStreams());
}
void Pictures_Zlib(benchmark::State& state) {
    inflateZlib(state, pictureStreams());
}

BENCHMARK(Text_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Text_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(Pictures_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Pictures_Zlib)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
