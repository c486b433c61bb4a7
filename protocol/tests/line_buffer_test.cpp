/*
 * Checks the buffer that cuts a byte stream into lines at line feeds. The table cases feed chunks
 * one after another into a single buffer and compare the lines handed back and the unfinished
 * rest; separate tests cover copies and raw bytes.
 */
#include "protocol/wire/line_buffer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorin {
namespace {

using Lines = std::vector<std::string>;

struct Step {
    std::string chunk;
    Lines lines;      // what the append returns
    std::string rest; // what the buffer holds afterwards
    bool overflows = false;
};

struct BufferCase {
    const char* name;
    int64_t limit;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BufferCase; failures then show the case's name instead of raw bytes.
void PrintTo(const BufferCase& c, std::ostream* os) {
    *os << c.name;
}

class LineBufferCases : public ::testing::TestWithParam<BufferCase> {};

TEST_P(LineBufferCases, CutsLinesAndBoundsTheRest) {
    LineBuffer buffer(GetParam().limit);
    for (const Step& step : GetParam().steps) {
        if (step.overflows) {
            EXPECT_THROW(buffer.append(step.chunk), LineBuffer::Overflow) << step.chunk;
        } else {
            EXPECT_EQ(buffer.append(step.chunk), step.lines) << step.chunk;
        }
        // Checked after a throw too: with a limit of 4, "ok\n123456" throws, the finished line ok
        // is lost to the caller and 123456 stays in the buffer.
        EXPECT_EQ(buffer.buffer(), step.rest) << step.chunk;
    }
}

// The limit is held against the rest after the last line feed, so 12345678 with its line feed
// passes a limit of 4 while abcde without one fails. At -1 even an empty rest is too long. Case
// names become part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBufferCases,
    ::testing::Values(
        BufferCase{"restIsKeptAcrossChunks", 10, {{"a\nb", {"a"}, "b"}, {"c\n", {"bc"}, ""}}},
        BufferCase{"emptyLinesAreSkipped", 10, {{"\n\n\n", {}, ""}, {"\nx\n\ny\n", {"x", "y"}, ""}}},
        BufferCase{"carriageReturnIsKept", 10, {{"x\r\n", {"x\r"}, ""}, {"\r\n", {"\r"}, ""}}},
        BufferCase{"lineFeedInTheNextChunk", 10, {{"abc", {}, "abc"}, {"\n", {"abc"}, ""}}},
        BufferCase{"restAtTheLimitPasses", 4, {{"abcd", {}, "abcd"}, {"e", {}, "abcde", true}}},
        BufferCase{"overflowDropsTheCallsLines", 4, {{"ok\n123456", {}, "123456", true}}},
        BufferCase{"onlyTheRestIsBounded", 4, {{"12345678\n", {"12345678"}, ""}}},
        BufferCase{
            "zeroLimitNeedsAFinalLineFeed", 0, {{"", {}, ""}, {"a\n", {"a"}, ""}, {"b", {}, "b", true}}},
        BufferCase{"negativeLimitAlwaysFails", -1, {{"", {}, "", true}, {"a\n", {}, "", true}}},
        BufferCase{"emptyChunkKeepsThePartialLine", 10, {{"par", {}, "par"}, {"", {}, "par"}}},
        BufferCase{"manyLinesInOneChunk", 3, {{"a\nbb\nccc\ndd", {"a", "bb", "ccc"}, "dd"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineBuffer, CopiesAreIndependent) {
    LineBuffer first(10);
    first.append("ab");
    LineBuffer second = first;
    EXPECT_EQ(first.append("\n"), Lines{"ab"});
    EXPECT_EQ(second.append("c\n"), Lines{"abc"});
}

TEST(LineBuffer, BytesPassThroughUntouched) {
    LineBuffer buffer(100);
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    const std::string binary("\x00\xff\xc3\x28", 4);
    EXPECT_EQ(buffer.append(binary + "\n"), Lines{binary});
}

} // namespace
} // namespace velmorin
