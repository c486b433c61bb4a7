// Decode throughput of the receive path (LineBuffer + LineCodec) against a bare JSON parse of the
// same lines, in the same run. The codec should cost at most 1.5 times the bare parse.
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/wire/line_buffer.hpp"
#include "protocol/wire/line_codec.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using namespace velmorin;

// Times two ways of reading the same 2,000 encoded lines, so that their rates can be compared
// within one run. The lines are built once, from presences whose optional fields come and go with
// the remainders of a counter, and both benchmarks share them read-only. One benchmark feeds the
// joined bytes through the line buffer in chunks and decodes each line by its direction; the other
// parses lines that are already split. Both report the same item and byte totals.
Presence buddy(int i) {
    Presence p{.name = "buddy" + std::to_string(i),
               .number = 1000 + i,
               .status = i % 3 ? Status::online : Status::away,
               .avatar = "🦊",
               .idleSince = i % 4 ? std::nullopt : std::optional<int64_t>(1'700'000'000'000 + i)};
    if (p.status == Status::away) {
        p.awayMessage = "Out for lunch, back at two. Leave a message!";
    }
    if (i % 2) {
        p.custom = CustomStatus{.text = "Working on the release", .emoji = "🚀"};
    }
    if (i % 5 == 0) {
        p.activity =
            Activity{.kind = "music", .title = "Song number " + std::to_string(i), .detail = "Some Band"};
    }
    return p;
}

// `lines` and `fromClient` run in parallel: entry n of each describes the n-th line within
// `bytes`.
struct Stream {
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<bool> fromClient;
};

// A realistic mix: mostly instant messages and presence changes, now and then a whole buddy list.
const Stream& stream() {
    static const Stream s = [] {
        Stream out;
        auto add = [&](std::string line, bool client) {
            out.bytes += line;
            // The last byte comes off only after the line has joined `bytes`, which needs it there
            // as the line's end; `lines` holds the text alone.
            line.pop_back();
            out.lines.push_back(std::move(line));
            out.fromClient.push_back(client);
        };
        std::vector<Presence> list;
        for (int i = 0; i < 40; ++i) {
            list.push_back(buddy(i));
        }
        for (int i = 0; i < 2000; ++i) {
            // Tested first, since multiples of 100 are even and would otherwise become IMs. Of
            // 2,000 lines, 20 are lists of 40 buddies, 1,000 are presence changes (odd i) and 980
            // are IMs.
            if (i % 100 == 0) {
                add(LineCodec::encode(ServerMessage{server::Buddies{.list = list}}), false);
            } else if (i % 2) {
                add(LineCodec::encode(ServerMessage{server::PresenceMessage{.buddy = buddy(i)}}), false);
            } else {
                const ClientMessage im = client::Im{
                    .to = "buddy" + std::to_string(i),
                    .text = "Hey, are you coming to the room tonight? We start at eight — bring snacks 🍕",
                    .style = TextStyle{
                        .font = "Helvetica",
                        .size = "12",
                        .color = "#1A2B3C",
                        .spans = std::vector{TextStyle::Span{.from = 0, .to = 3, .color = "#FF0000"}}}};
                add(LineCodec::encode(im, i), true);
            }
        }
        return out;
    }();
    return s;
}

void codecDecode(benchmark::State& state) {
    // Fetched ahead of the timed loop, so the first call's building of the lines is not measured.
    const Stream& s = stream();
    for (auto _ : state) {
        LineBuffer buffer(LineCodec::maxIncomingLineBytes);
        // Counts lines across chunks, not within one, and starts again with the fresh buffer of
        // each pass.
        std::size_t index = 0;
        // Chunks ignore line ends, so a line may straddle two of them and come out with the later
        // one; `substr` shortens the last chunk.
        for (std::size_t at = 0; at < s.bytes.size(); at += 16384) {
            for (const std::string& line : buffer.append(std::string_view(s.bytes).substr(at, 16384))) {
                if (s.fromClient[index++]) {
                    benchmark::DoNotOptimize(LineCodec::decodeClientFrame(line));
                } else {
                    benchmark::DoNotOptimize(LineCodec::decodeServerFrame(line));
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.lines.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.bytes.size()));
}

void bareParse(benchmark::State& state) {
    const Stream& s = stream();
    for (auto _ : state) {
        for (const std::string& line : s.lines) {
            benchmark::DoNotOptimize(nlohmann::json::parse(line));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.lines.size()));
    // Counts the line ends too, though they are not parsed here, so that bytes_per_second has the
    // same basis as in codecDecode.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.bytes.size()));
}

BENCHMARK(codecDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(bareParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
