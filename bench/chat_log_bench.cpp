// The cost of drawing a conversation log. A member notices an IM window that takes more than about
// 150 ms to show its newest lines, or a new line that costs more than a frame (16 ms). Here: turning
// 10,000 generated lines (styles, markup, links, emoticons, emoji) into runs, in a light and a dark log;
// then the log itself, offscreen: opened on 10,000 lines to its newest, one line appended, and a
// scroll from the oldest line to the newest a page at a time.
#include "app/im/chat_log.hpp"
#include "bench/offscreen_main.hpp"
#include "bench/open_log.hpp"
#include "clientkit/text/emote.hpp"
#include "clientkit/text/styled_text.hpp"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace velmorin;

// One generated message before it is drawn. An empty style means the line was sent without one,
// which a third of the lines are.
struct Line {
    std::string text;
    std::optional<TextStyle> style;
};

// Each line takes one of these by remainder, so adding or removing an entry changes which text
// nearly every line gets, and timings no longer compare with earlier runs. None may be empty,
// because styleFor takes remainders by the length.
constexpr std::array<std::string_view, 10> texts{
    "hey, are you coming tonight? :-)",
    "*important*: read https://example.com/docs/page_(v2).",
    "lol XD that was _so_ good <3",
    "check www.velmorin.example/rooms/lobby and ~ignore~ the old one",
    "/me waves \U0001F44B\U0001F3FD at everyone",
    "__underlined__ words with \u00E9moji \U0001F600 and \u00FCn\u00EFc\u00F6d\u00E9 text",
    "ok",
    "Here is a longer message that goes on for a while, the way people do when they explain something: first "
    "this, then that, and *finally* the other thing (see http://example.org/a?b=c&d=e, it has the details) "
    ";)",
    "\U0001F468\u200D\U0001F469\u200D\U0001F467 family photo at https://photos.example.net/album/123#top !!!",
    "brb :D",
};

// Picks the style from the line's index alone, in a cycle of six, while the text comes from the
// number sequence in lines(), so the same text turns up under different styles.
std::optional<TextStyle> styleFor(std::size_t i, std::size_t length) {
    // Both ends are wrapped by the length, so from is at most length - 1 and to at most length.
    // With i = 9 and a length of 30, red covers 9 to 15 and lit 16 to 22.
    const auto span = [&](std::size_t from, std::size_t to) {
        return TextStyle::Span{.from = static_cast<int64_t>(from % length),
                               .to = static_cast<int64_t>(to % length + 1)};
    };
    switch (i % 6) {
    case 0:
        return std::nullopt;
    case 1:
        return TextStyle{.font = "comic", .color = "#ff0000"};
    case 2:
        return TextStyle{.color = "rainbow"};
    case 3: {
        TextStyle style{.font = "script", .size = "large"};
        TextStyle::Span red = span(i, i + 5);
        red.color = "#cc0000";
        TextStyle::Span lit = span(i + 7, i + 12);
        lit.back = "#ffff00";
        style.spans = std::vector{red, lit};
        return style;
    }
    case 4:
        return TextStyle{.font = "mono", .size = "small", .color = "#3366ff"};
    default:
        return std::nullopt;
    }
}

// Built on the first call and shared by all benchmarks afterwards, so callers must fetch it before
// their timed loop.
const std::vector<Line>& lines() {
    static const std::vector<Line> generated = [] {
        std::vector<Line> out;
        // A fixed linear congruential sequence, so every run measures the same lines.
        uint64_t state = 27;
        for (std::size_t i = 0; i < 10'000; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The high bits choose the text, because the low bits of a sequence modulo a power of
            // two repeat after a few steps.
            const std::string_view text = texts[(state >> 33) % texts.size()];
            // The index at the end makes every line's text different. The style gets the length
            // without that suffix, so its spans stay within the chosen text.
            out.push_back({std::string(text) + " #" + std::to_string(i), styleFor(i, text.size())});
        }
        return out;
    }();
    return generated;
}

// One iteration converts all the lines. The background is the only thing that differs between the
// light and the dark benchmark.
void attributedLines(benchmark::State& state, std::string_view background) {
    const std::vector<Line>& all = lines();
    for (auto _ : state) {
        std::size_t runs = 0;
        for (const Line& line : all) {
            // A line that yields an action is drawn from the action's text, with its own style and
            // a fixed colour override; any other line goes through unchanged.
            const std::optional<std::string> action = Emote::action(line.text);
            const StyledText::Options options{.size = 13,
                                              .background = std::string(background),
                                              .colorOverride = action ? std::optional<std::string>("#8c33b3")
                                                                      : std::nullopt};
            runs += action ? StyledText::attributed(*action, Emote::actionStyle(line.style), options).size()
                           : StyledText::attributed(line.text, line.style, options).size();
        }
        // The summed run count gives the conversions a used result, so the compiler can't drop
        // them.
        benchmark::DoNotOptimize(runs);
    }
    // Counts lines rather than passes, so the reported rate is lines per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}

void attributedLightLog(benchmark::State& state) {
    attributedLines(state, "#ffffff");
}

void attributedDarkLog(benchmark::State& state) {
    attributedLines(state, "#1e1e1e");
}

const std::vector<ChatLine>& chatLines() {
    static const std::vector<ChatLine> made = [] {
        std::vector<ChatLine> out;
        out.reserve(lines().size());
        int64_t second = 1'700'000'000;
        for (std::size_t i = 0; i < lines().size(); ++i) {
            // Ada sends every third line and Grace the two after it, one second apart.
            out.push_back(ChatLine::make({.from = i % 3 == 0 ? "Ada" : "Grace",
                                          .text = lines()[i].text,
                                          .time = dateFromSeconds(static_cast<double>(second++)),
                                          .style = lines()[i].style}));
        }
        return out;
    }();
    return made;
}

void logOpenedToNewest(benchmark::State& state) {
    // The lines are made once, before anything is measured.
    chatLines();
    for (auto _ : state) {
        auto open = std::make_unique<OpenLog>(chatLines());
        benchmark::DoNotOptimize(open->log->verticalScrollBar()->value());
        // Tearing down a log of 10,000 lines is kept out of the time, which covers opening only.
        // That is why the log is held by pointer.
        state.PauseTiming();
        open.reset();
        state.ResumeTiming();
    }
}

void lineAppended(benchmark::State& state) {
    OpenLog open(chatLines());
    // A copy, since the shared list must stay at 10,000 lines for the other benchmarks.
    std::vector<ChatLine> lines = chatLines();
    for (auto _ : state) {
        lines.push_back(ChatLine::make({.from = "Grace",
                                        .text = "one more :-) https://example.com/new",
                                        .time = dateFromSeconds(1'800'000'000),
                                        .style = TextStyle{.color = "rainbow"}}));
        // The log is handed the whole list each time, one line longer than before, so finding what
        // is new is part of the measured cost.
        open.log->setLines(lines);
        // repaint draws at once, whereas update would wait for an event loop that isn't running
        // here.
        open.log->viewport()->repaint();
    }
}

void scrollPass(benchmark::State& state) {
    OpenLog open(chatLines());
    QScrollBar* bar = open.log->verticalScrollBar();
    int64_t pages = 0;
    for (auto _ : state) {
        bar->setValue(0);
        open.log->viewport()->repaint();
        // The scroll bar clamps its value to the maximum, so the last step may be short and the
        // loop still ends. With a maximum of 1000 and a page of 300 it stops at 300, 600, 900 and
        // 1000: four pages.
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            open.log->viewport()->repaint();
            ++pages;
        }
    }
    // Averaged over the iterations, this is the number of page steps in one pass, by which the
    // pass time can be divided.
    state.counters["pages"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(attributedLightLog)->Unit(benchmark::kMillisecond);
BENCHMARK(attributedDarkLog)->Unit(benchmark::kMillisecond);
BENCHMARK(logOpenedToNewest)->Unit(benchmark::kMillisecond);
BENCHMARK(lineAppended)->Unit(benchmark::kMillisecond);
// A fixed three passes, as each one draws the entire log; the other benchmarks let the library
// choose their count.
BENCHMARK(scrollPass)->Unit(benchmark::kMillisecond)->Iterations(3);

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
