// Our inflate against zlib's on the kinds of data packages hold: text (manifests, logs) and the
// already-deflated picture data of a skin. Compare the bytes_per_second of the Ours/Zlib pairs.
#include "protocol/packages/zip/inflate.hpp"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using velmorin::Bytes;

Bytes deflateRaw(const Bytes& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// About 4 MB of chat-log-like text.
Bytes text() {
    std::mt19937 random(7);
    static const char* words[] = {"hey ",  "are ",     "you ",   "there? ", "lol ",   "brb ",
                                  "the ",  "buddy ",   "list ",  "skin ",   "looks ", "great ",
                                  "away ", "message ", "sound ", "pack\n",  "12:04 ", "[ada] ",
                                  "[bo] ", "okay ",    "so ",    "what ",   "about ", "tonight "};
    std::string out;
    while (out.size() < 4'000'000) {
        out += words[random() % 24];
    }
    return Bytes(out.begin(), out.end());
}

// About 4 MB of filtered RGBA scanlines like a skin's PNG backgrounds: gradients, noise and flat areas.
Bytes pictures() {
    std::mt19937 random(11);
    Bytes out;
    const int width = 1024;
    while (out.size() < 4'000'000) {
        const int height = 256;
        for (int y = 0; y < height; ++y) {
            out.push_back(static_cast<uint8_t>(y % 5)); // the scanline's filter byte
            for (int x = 0; x < width; ++x) {
                const bool flat = (x / 128 + y / 64) % 3 == 0;
                const auto shade = static_cast<uint8_t>(flat ? 200 : (x + y) / 8 + random() % 6);
                out.insert(out.end(),
                           {shade, static_cast<uint8_t>(shade / 2), static_cast<uint8_t>(255 - shade), 255});
            }
        }
    }
    return out;
}

void inflateOurs(benchmark::State& state, const Bytes& original) {
    const Bytes packed = deflateRaw(original);
    for (auto _ : state) {
        Bytes out = velmorin::Inflate::run(packed, static_cast<int64_t>(original.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * original.size()));
}

void inflateZlib(benchmark::State& state, const Bytes& original) {
    const Bytes packed = deflateRaw(original);
    Bytes out(original.size());
    for (auto _ : state) {
        z_stream stream{};
        inflateInit2(&stream, -15);
        stream.next_in = const_cast<Bytef*>(packed.data());
        stream.avail_in = static_cast<uInt>(packed.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
            throw std::runtime_error("zlib inflate");
        }
        inflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * original.size()));
}

const Bytes& textData() {
    static const Bytes data = text();
    return data;
}
const Bytes& pictureData() {
    static const Bytes data = pictures();
    return data;
}

void Text_Ours(benchmark::State& state) {
    inflateOurs(state, textData());
}
void Text_Zlib(benchmark::State& state) {
    inflateZlib(state, textData());
}
void Pictures_Ours(benchmark::State& state) {
    inflateOurs(state, pictureData());
}
void Pictures_Zlib(benchmark::State& state) {
    inflateZlib(state, pictureData());
}

BENCHMARK(Text_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Text_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(Pictures_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Pictures_Zlib)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
