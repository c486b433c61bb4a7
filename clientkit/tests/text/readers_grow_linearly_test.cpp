// Each reader of outside text costs in step with the text: fed its worst input at one size and at
// eight times it, it takes about eight times as long, where a reader that reads the rest of the text
// at every character takes sixty-four. Each size is timed a few times and its quickest kept, so that a
// busy machine's pauses don't count; the bound lies far from both.
#include "clientkit/text/emoticons.hpp"
#include "clientkit/text/styled_text.hpp"
#include "clientkit/text/web_links.hpp"
#include "oscar/text/oscar_text.hpp"
#include "protocol/records/text/markup.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace velmorin {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

double quickest(const std::function<void()>& read) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        read();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

struct Reader {
    const char* what;
    std::string_view piece;
    std::function<void(const std::string&)> read;
};

TEST(TextReaders, GrowInStepWithTheirText) {
    const std::vector<Reader> readers{
        {"HTML of \"<\"", "<", [](const std::string& text) { OSCARText::plain(text); }},
        {"HTML of \"&\"", "&", [](const std::string& text) { OSCARText::plain(text); }},
        {"HTML of links never closed", "<a href=x>", [](const std::string& text) { OSCARText::plain(text); }},
        {"a link of \")\"", ")", [](const std::string& text) { StyledText::webLinks("www.a" + text); }},
        {"many links", "www.a ",
         [](const std::string& text) { StyledText::attributed(text, std::nullopt, {}); }},
        {"markers never closed", "*a ", [](const std::string& text) { Markup::indexed(text); }},
        {"trailing marks", ".", [](const std::string& text) { Emoticons::apply(text); }},
    };
    constexpr std::size_t small = 2'000;
    for (const Reader& reader : readers) {
        const std::string once = repeated(reader.piece, small);
        const std::string eight = repeated(reader.piece, 8 * small);
        const double one = quickest([&] { reader.read(once); });
        const double more = quickest([&] { reader.read(eight); });
        // Linear is 8; reading the rest at each character is 64.
        EXPECT_LT(more, 24 * std::max(one, 1e-4))
            << reader.what << ": " << one * 1000 << " ms, then " << more * 1000 << " ms";
    }
}

} // namespace
} // namespace velmorin
