// The hand-written readers of outside text, each fed its worst input at the largest size the wire
// allows: an IM in one FLAP frame (65,535 bytes), a TOC profile page (262,143 bytes) and a line of
// 256 KB, made of one character ("<", "&", "*", ")"…), of markers that never close, of many short
// links, and of tags 10,000 deep. A reader that reads the rest of the text at every character takes
// seconds here; each should stay under 10 ms, so that no message or profile holds the window. The
// report ends with each case's quickest of six runs against that bound: run it on one core
// ("taskset -c 2 bench/text_readers_bench").
#include "clientkit/text/balloon.hpp"
#include "clientkit/text/emoticons.hpp"
#include "clientkit/text/link_detector.hpp"
#include "clientkit/text/message_cut.hpp"
#include "clientkit/text/styled_text.hpp"
#include "clientkit/text/web_links.hpp"
#include "oscar/text/oscar_text.hpp"
#include "oscar/toc/toc_session.hpp"
#include "protocol/records/text/markup.hpp"

#include "bound_report.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

using namespace velmorin;

constexpr std::size_t flapFrame = 65'535;
constexpr std::size_t profilePage = TOCSession::maxPage;
constexpr std::size_t longLine = 256 * 1024;
constexpr double boundMs = 10;

// A case as the closing table reads it: in milliseconds, with its quickest run kept.
void bounded(benchmark::internal::Benchmark* reader) {
    reader->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", bench::quickest)
        ->ReportAggregatesOnly(true);
}

// `piece` over and over, cut to `bytes`.
std::string filled(std::string_view piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) {
        text += piece;
    }
    text.resize(bytes);
    return text;
}

// Tags `depth` deep around a word, each closed after it.
std::string deepTags(std::string_view open, std::string_view close, std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    text += "deep";
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// The worst inputs of the HTML the outside networks send.
std::string htmlInput(int kind, std::size_t bytes) {
    switch (kind) {
    case 0:
        return filled("<", bytes);
    case 1:
        return filled("&", bytes);
    case 2:
        return filled("&#x", bytes);
    case 3:
        return filled("<a href=x>", bytes);
    case 4:
        return filled("<a href=\"http://x\">y</a>", bytes);
    case 5:
        return filled("<<>", bytes);
    default:
        return deepTags("<font color=\"#ff0000\">", "</font>", 10'000);
    }
}
const char* htmlNames[] = {"all <",        "all &", "unended &#x",     "links never closed",
                           "closed links", "<<>",   "10,000-deep tags"};

void oscarIM(benchmark::State& state) {
    const std::string html = htmlInput(static_cast<int>(state.range(0)), flapFrame);
    state.SetLabel(htmlNames[state.range(0)]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(OSCARText::plain(html));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
    state.counters["bytes"] = static_cast<double>(html.size());
}
BENCHMARK(oscarIM)->DenseRange(0, 6)->Apply(bounded);

void tocProfile(benchmark::State& state) {
    const std::string page = "<HTML><BODY>Name<BR><BR>" +
                             htmlInput(static_cast<int>(state.range(0)), profilePage - 40) + "</BODY></HTML>";
    state.SetLabel(htmlNames[state.range(0)]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TOCSession::profile(page));
    }
    state.counters["bytes"] = static_cast<double>(page.size());
}
BENCHMARK(tocProfile)->DenseRange(0, 6)->Apply(bounded);

// The worst inputs of the markup a message is read in: its markers, links and emoticons.
std::string lineInput(int kind) {
    switch (kind) {
    case 0:
        return filled("*", longLine);
    case 1:
        return filled("_", longLine);
    case 2:
        return filled("~", longLine);
    case 3:
        return filled("*a ", longLine); // openers that never close
    case 4:
        return filled("a* ", longLine); // closers with no opener
    case 5:
        return filled("*_~__", longLine); // every marker, unclosed
    case 6:
        return deepTags("*_~__", "__~_*", 10'000); // markers 10,000 deep
    case 7:
        return filled("www.a ", longLine); // a link every six bytes
    case 8:
        return "www.a" + filled(")", longLine); // one link of closing brackets
    case 9:
        return "http://" + filled("(", longLine);
    case 10:
        return filled(":-) ", longLine); // an emoticon in every word
    case 11:
        return filled(".", longLine); // one word of trailing marks
    case 12:
        return filled("<", longLine);
    case 13:
        return filled("&", longLine);
    default:
        return filled("https://", longLine); // a link start at every byte
    }
}
const char* lineNames[] = {"all *",
                           "all _",
                           "all ~",
                           "openers never closed",
                           "closers alone",
                           "every marker unclosed",
                           "markers 10,000 deep",
                           "many links",
                           "link of )",
                           "link of (",
                           "emoticons",
                           "all .",
                           "all <",
                           "all &",
                           "link starts"};
constexpr int lineKinds = 15;

// One reader over every line input, which `read` hands the line to.
void lineReader(benchmark::State& state, void (*read)(const std::string&)) {
    const std::string line = lineInput(static_cast<int>(state.range(0)));
    state.SetLabel(lineNames[state.range(0)]);
    for (auto _ : state) {
        read(line);
    }
    state.counters["bytes"] = static_cast<double>(line.size());
}

void markupPairs(const std::string& line) {
    benchmark::DoNotOptimize(Markup::indexed(line));
}
void links(const std::string& line) {
    benchmark::DoNotOptimize(StyledText::webLinks(line));
}
void emoticons(const std::string& line) {
    benchmark::DoNotOptimize(Emoticons::apply(line));
}
void balloon(const std::string& line) {
    benchmark::DoNotOptimize(Balloon::parse("!" + line));
}
// The whole reading a log row makes of a line: markup, links and emoticons into runs.
void styledRuns(const std::string& line) {
    benchmark::DoNotOptimize(StyledText::attributed(line, std::nullopt, StyledText::Options{}));
}
// What a log row does with a line: cut to the longest message, then read into runs.
void cutThenStyled(const std::string& line) {
    std::string text = line;
    std::optional<TextStyle> style;
    MessageCut::toLongestMessage(text, style);
    benchmark::DoNotOptimize(StyledText::attributed(text, style, StyledText::Options{}));
}
void messageCut(const std::string& line) {
    std::string text = line;
    std::optional<TextStyle> style;
    MessageCut::toLongestMessage(text, style);
    benchmark::DoNotOptimize(text);
}

BENCHMARK_CAPTURE(lineReader, markupPairs, markupPairs)->DenseRange(0, lineKinds - 1)->Apply(bounded);
BENCHMARK_CAPTURE(lineReader, links, links)->DenseRange(0, lineKinds - 1)->Apply(bounded);
BENCHMARK_CAPTURE(lineReader, emoticons, emoticons)->DenseRange(0, lineKinds - 1)->Apply(bounded);
BENCHMARK_CAPTURE(lineReader, balloon, balloon)->DenseRange(0, lineKinds - 1)->Apply(bounded);
BENCHMARK_CAPTURE(lineReader, styledRuns, styledRuns)->DenseRange(0, lineKinds - 1)->Apply(bounded);
BENCHMARK_CAPTURE(lineReader, cutThenStyled, cutThenStyled)->DenseRange(0, lineKinds - 1)->Apply(bounded);
BENCHMARK_CAPTURE(lineReader, messageCut, messageCut)->DenseRange(0, lineKinds - 1)->Apply(bounded);

} // namespace

int main(int argc, char** argv) {
    return velmorin::bench::runWithin(boundMs, argc, argv);
}
