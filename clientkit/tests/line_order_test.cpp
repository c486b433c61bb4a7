/*
 * Builds small lists of chat lines, sorts them in place and compares the texts that come out. The
 * group chat sort goes by seq and the conversation sort by time, and both must be stable: lines
 * with equal keys stay in the order they were given. A text stands for its whole line in the
 * comparison, so no two lines of a list share one.
 */
#include "clientkit/session/records/line_order.hpp"

#include "protocol/records/outside_bytes.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace velmorin {
namespace {

ChatLine line(std::string text, std::optional<int64_t> seq, int64_t milliseconds) {
    ChatLine made =
        ChatLine::make({.from = "Moss", .text = std::move(text), .time = dateFromMilliseconds(milliseconds)});
    made.seq = seq;
    return made;
}

std::vector<std::string> texts(const std::vector<ChatLine>& lines) {
    std::vector<std::string> out;
    for (const ChatLine& line : lines) {
        out.push_back(utf8Of(line.text));
    }
    return out;
}

using Texts = std::vector<std::string>;

TEST(LineOrder, GroupChatLinesBySequenceWithUnnumberedLinesLastInTheirOrder) {
    struct Case {
        const char* what;
        std::vector<ChatLine> lines;
        Texts order;
    };
    // A missing number ties with INT64_MAX, so "none" stays before "max" because it was given
    // first. The times of 9 and 1 on "b" and "a" must not matter.
    const Case cases[] = {
        {"numbered and not",
         {line("seven", 7, 0), line("first unnumbered", std::nullopt, 0), line("three", 3, 0),
          line("second unnumbered", std::nullopt, 0)},
         {"three", "seven", "first unnumbered", "second unnumbered"}},
        {"equal numbers keep their order",
         {line("b", 5, 9), line("a", 5, 1), line("c", 2, 5)},
         {"c", "b", "a"}},
        {"no number counts as the largest",
         {line("none", std::nullopt, 0), line("max", INT64_MAX, 0), line("min", INT64_MIN, 0)},
         {"min", "none", "max"}},
        {"empty", {}, {}},
    };
    for (const Case& test : cases) {
        std::vector<ChatLine> lines = test.lines;
        LineOrder::sortGroupChat(lines);
        EXPECT_EQ(texts(lines), test.order) << test.what;
    }
}

TEST(LineOrder, ConversationLinesByTimeKeepingTheOrderOfEqualTimes) {
    // The numbers disagree with the times: sorted by seq, "d at 3" with 0 would come first.
    std::vector<ChatLine> lines{line("b at 2", 1, 2000), line("c at 2", std::nullopt, 2000),
                                line("d at 3", 0, 3000), line("a at 1, appended last", 9, 1000)};
    LineOrder::sortConversation(lines);
    EXPECT_EQ(texts(lines), (Texts{"a at 1, appended last", "b at 2", "c at 2", "d at 3"}));
}

} // namespace
} // namespace velmorin
