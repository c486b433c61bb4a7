// How much of a received text is drawn: within the longest message in characters and in bytes, cut
// only at the end of a whole character, with its style kept to what is left.
#include "clientkit/text/message_cut.hpp"
#include "protocol/unicode/unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmorin {
namespace {

// `letters` letters, each followed by `marks` combining acute accents (two bytes each).
std::string marked(int64_t letters, int marks) {
    std::string text;
    for (int64_t letter = 0; letter < letters; ++letter) {
        text += 'w';
        for (int mark = 0; mark < marks; ++mark) {
            text += "\u0301";
        }
    }
    return text;
}

TEST(MessageCut, DrawnTextStaysWithinTheLongestMessageInLettersAndInBytes) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t letters;
    };
    const int64_t limit = TextLimits::message;
    const Case cases[] = {
        // A text of the longest message's letters, two marks each (Vietnamese written decomposed), is whole.
        {"longest, two marks a letter", marked(limit, 2), static_cast<std::size_t>(limit)},
        {"longer, plain", std::string(static_cast<std::size_t>(limit) + 10, 'w'),
         static_cast<std::size_t>(limit)},
        // Thirty marks a letter: 61 bytes a letter, so the byte bound cuts it after its last whole letter.
        {"longest, thirty marks a letter", marked(limit, 30), MessageCut::mostDrawnBytes / 61},
        // One letter with more marks than the bound holds keeps its letter and the marks that fit.
        {"one letter, endless marks", marked(1, 20'000), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        std::optional<TextStyle> style = TextStyle{.color = "rainbow"};
        MessageCut::toLongestMessage(text, style);
        EXPECT_LE(text.size(), MessageCut::mostDrawnBytes);
        EXPECT_EQ(unicode::graphemeBoundaries(text).size() - 1, c.letters);
        EXPECT_TRUE(c.text.starts_with(text));
        ASSERT_TRUE(style.has_value());
        EXPECT_EQ(style->color, "rainbow");
    }
}

} // namespace
} // namespace velmorin
