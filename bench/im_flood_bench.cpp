// What a hostile sender or server can make an IM window cost. A line of the longest message where
// every character has a colour of its own (the "rainbow" colour) must reach the screen in well under
// 50 ms of main-thread time; a far longer line is drawn cut to that length, and a line whose letters
// each carry 30 combining marks is laid out as each letter and one mark. A flood of new senders
// opens a bounded number of windows: the time and the peak memory of 20,000 senders are reported
// (the "peakMB" counter is the process's peak resident size after the flood).
#include "app/frame/window_registry.hpp"
#include "app/im/chat_log.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "bench/bench_session.hpp"
#include "bench/offscreen_main.hpp"
#include "bench/open_log.hpp"
#include "bench/peak_memory.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/text/emoticons.hpp"
#include "clientkit/text/message_cut.hpp"
#include "clientkit/text/styled_text.hpp"
#include "protocol/records/text/markup.hpp"
#include "protocol/records/text_limits.hpp"
#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorin {
namespace {

constexpr int64_t start = 1'700'000'000'000;

// The log opens on one line of the member's own.
const std::vector<ChatLine>& opening() {
    static const std::vector<ChatLine> lines{
        ChatLine::make({.from = "Ada", .text = "hi", .time = dateFromSeconds(1'700'000'000)})};
    return lines;
}

// The longest message with 30 combining marks on every letter, or plain.
std::string longestLine(int marks) {
    std::string text;
    for (int64_t letter = 0; letter < TextLimits::message; ++letter) {
        text += 'w';
        for (int mark = 0; mark < marks; ++mark) {
            text += "\u0301";
        }
    }
    return text;
}

// One received line appended and drawn, from the model's change to the repaint.
void lineDrawn(benchmark::State& state, std::string text, std::optional<TextStyle> style) {
    OpenLog open(opening());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ChatLine> lines = opening();
        lines.push_back(ChatLine::make(
            {.from = "Mallory", .text = text, .time = dateFromSeconds(1'700'000'000), .style = style}));
        state.ResumeTiming();
        open.log->setLines(lines);
        open.log->viewport()->repaint();
        state.PauseTiming();
        open.log->setLines(opening());
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(lineDrawn, rainbowOf4000, std::string(static_cast<std::size_t>(TextLimits::message), 'w'),
                  TextStyle{.color = "rainbow"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lineDrawn, plainOf4000, std::string(static_cast<std::size_t>(TextLimits::message), 'w'),
                  std::nullopt)
    ->Unit(benchmark::kMillisecond);
// Every letter of the longest message carrying 30 combining marks: each drawn as the letter and one mark,
// all in one piece, so that what remains is the drawn text's length in bytes.
BENCHMARK_CAPTURE(lineDrawn, markedOf4000, longestLine(30), std::nullopt)->Unit(benchmark::kMillisecond);
// Every letter carrying as many marks as a letter shows: the most a line of marks can cost.
BENCHMARK_CAPTURE(lineDrawn, mostMarksShownOf4000, longestLine(OutsideText::marksShown), std::nullopt)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lineDrawn, rainbowOf250000, std::string(250'000, 'w'), TextStyle{.color = "rainbow"})
    ->Unit(benchmark::kMillisecond);

// `count` such lines arriving one after another in an open IM window's log, each drawn as it comes: the
// marked lines cost in step with the bytes drawn, and a hundred cost ten times what ten do.
void linesArrive(benchmark::State& state, int marks) {
    const auto count = static_cast<int>(state.range(0));
    const std::string text = longestLine(marks);
    for (auto _ : state) {
        state.PauseTiming();
        OpenLog open(opening());
        std::vector<ChatLine> lines = opening();
        state.ResumeTiming();
        for (int n = 0; n < count; ++n) {
            lines.push_back(ChatLine::make(
                {.from = "Mallory", .text = text, .time = dateFromSeconds(1'700'000'000 + n)}));
            const int row = static_cast<int>(lines.size()) - 1;
            open.log->linesAppended(lines, row, row);
            open.log->viewport()->repaint();
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK_CAPTURE(linesArrive, plain, 0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(linesArrive, marked30, 30)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each step a received line of the longest message goes through, on its own: the line with 30 marks on
// every letter against a plain line of as many bytes and a line of as many unclosed markers. Each step
// costs in step with the bytes it reads.
std::string plainOfMarkedBytes() {
    return std::string(longestLine(30).size(), 'w');
}
// As many bytes of unclosed markers, each an opener for which no closer follows.
std::string unclosedOfMarkedBytes() {
    std::string text;
    const std::size_t bytes = longestLine(30).size();
    while (text.size() < bytes) {
        text += "*a _a ~a ";
    }
    text.resize(bytes);
    return text;
}

void textStep(benchmark::State& state, const std::function<void(const std::string&)>& step,
              const std::string& text) {
    for (auto _ : state) {
        step(text);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

const std::vector<std::pair<std::string, std::function<void(const std::string&)>>>& textSteps() {
    static const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> steps{
        {"decoded",
         [](const std::string& text) {
             benchmark::DoNotOptimize(LineCodec::decodeServerFrame(
                 LineCodec::encode(server::Im{.from = "Mallory", .text = text})));
         }},
        {"clusters",
         [](const std::string& text) { benchmark::DoNotOptimize(unicode::graphemeBoundaries(text)); }},
        {"cut",
         [](const std::string& text) {
             std::string drawn = text;
             std::optional<TextStyle> style;
             MessageCut::toLongestMessage(drawn, style);
             benchmark::DoNotOptimize(drawn);
         }},
        {"markup",
         [](const std::string& text) {
             benchmark::DoNotOptimize(Markup::layout(text, std::nullopt, "#ffffff", "#000000"));
         }},
        {"emoticons", [](const std::string& text) { benchmark::DoNotOptimize(Emoticons::apply(text)); }},
        {"styled",
         [](const std::string& text) {
             benchmark::DoNotOptimize(StyledText::attributed(text, std::nullopt, StyledText::Options{}));
         }},
        {"shown",
         [](const std::string& text) {
             benchmark::DoNotOptimize(
                 OutsideText::parts(QString::fromStdString(text), OutsideText::Shape::paragraph));
         }},
    };
    return steps;
}

const bool textStepsRegistered = [] {
    for (const auto& [name, step] : textSteps()) {
        benchmark::RegisterBenchmark(("textStep/" + name + "Marked").c_str(), textStep, step, longestLine(30))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("textStep/" + name + "Plain").c_str(), textStep, step,
                                     plainOfMarkedBytes())
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("textStep/" + name + "Unclosed").c_str(), textStep, step,
                                     unclosedOfMarkedBytes())
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// A session whose IM windows open as the application opens them.
std::unique_ptr<BenchSession> sessionOpeningIMs() {
    auto session = std::make_unique<BenchSession>();
    WindowRegistry* windows = session->windows.get();
    session->client->setOpenIMWindow([windows](const std::string& name, WindowOpening opening) {
        windows->open("im", unicode::lowercased(name), opening);
    });
    return session;
}

// `count` IMs with distinct ids from the n-th on, each from `from(n)`, a turn of the event loop after every
// 100.
void sendIMs(BenchSession& session, int first, int count, const std::function<std::string(int)>& from) {
    for (int n = first; n < first + count; ++n) {
        session.client->handle(server::Im{.from = from(n),
                                          .text = "hello " + std::to_string(n),
                                          .id = "im-" + std::to_string(n),
                                          .at = start + n});
        if (n % 100 == 99) {
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
}

// 20,000 new senders, one IM each, a turn of the event loop after every 100, with the IM windows
// opened as the application opens them.
void sendersFlood(benchmark::State& state) {
    constexpr int senders = 20'000;
    for (auto _ : state) {
        auto session = sessionOpeningIMs();
        WindowRegistry* windows = session->windows.get();
        sendIMs(*session, 0, senders, [](int n) { return "Sender " + std::to_string(n); });
        state.counters["windows"] = static_cast<double>(windows->windows().size());
        state.counters["waiting"] = static_cast<double>(session->client->conversations().waiting().size());
        state.PauseTiming();
        session.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["peakMB"] = bench::peakMegabytes();
}
BENCHMARK(sendersFlood)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a hostile server's IMs leave in memory, as MiB of peak resident memory per 100,000 IMs: from
// 100,000 senders one line each (range 1), or 100,000 lines of one sender (range 0), all with distinct
// ids, with the windows the application opens; measured over a second 100,000 after the first, so
// that what is made once is not counted.
void memoryPer100k(benchmark::State& state) {
    constexpr int batch = 100'000;
    const bool senders = state.range(0) != 0;
    for (auto _ : state) {
        auto session = sessionOpeningIMs();
        const auto from = [senders](int n) {
            return senders ? "Sender " + std::to_string(n) : std::string("Mallory");
        };
        sendIMs(*session, 0, batch, from);
        bench::startPeak();
        const double before = bench::residentMegabytes();
        sendIMs(*session, batch, batch, from);
        state.counters["MiBPer100k"] = bench::peakSinceStart() - before;
        state.counters["waiting"] = static_cast<double>(session->client->conversations().waiting().size());
        state.PauseTiming();
        session.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(memoryPer100k)->ArgName("senders")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace velmorin

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
