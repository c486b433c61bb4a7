/*
 * Packs chat lines into one string of bytes and reads them back, first whole and then cut short.
 * Both tests start from the same three lines and compare ChatLine values, so a field lost on the
 * way shows as an inequality. The cut test takes its cut points from packed sizes, which relies on
 * a line's bytes being the same whether it is packed alone or at the head of a list.
 */
#include "clientkit/session/records/packed_lines.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// A line with every field set, each to something its default is not, and a line of defaults.
std::vector<ChatLine> lines() {
    // The 300-letter text, the negative time and seq and the zero byte in the payload would not
    // survive a one-byte length, an unsigned number or a C string.
    ChatLine full = ChatLine::make({
        .from = "Stranger \u00e9",
        .text = std::string(300, 'w') + " \u2067turned\u2069",
        .kind = ChatLine::Kind::autoResponse,
        .time = dateFromMilliseconds(-62'000'000'000'123),
        .serverID = "im-7",
        .delivery = ChatLineDelivery::failed(Sentence::of("%1 does not take IMs.", {"\u05D0da"})),
        .arrivedOffline = true,
        .style = TextStyle{.font = "mono",
                           .color = "rainbow",
                           .spans = std::vector<TextStyle::Span>{{.from = 1, .to = 4, .back = "#102030"}}},
        .seq = -3,
        .action = IMAction{.label = "Play", .url = "velmorin://play", .app = "chess"},
        .fromLog = true,
        .encrypted = true,
        .proof =
            ReportProof{.id = "p", .at = 1'700'000'000'000, .payload = std::string("\0\1", 2), .stamp = "s"},
        .outside = {TextSpan{.from = 0, .to = 8}},
        .actionOutside = {TextSpan{.from = 1, .to = 3}},
    });
    return {full, ChatLine{}, ChatLine::make({.text = ""})};
}

TEST(PackedLines, GiveBackEveryFieldOfEveryLine) {
    const std::vector<ChatLine> given = lines();
    EXPECT_EQ(PackedLines::unpacked(PackedLines::packed(given)), given);
    EXPECT_TRUE(PackedLines::unpacked(PackedLines::packed({})).empty());
}

TEST(PackedLines, CutBytesGiveTheLinesBeforeTheCut) {
    const std::vector<ChatLine> given = lines();
    const std::string bytes = PackedLines::packed(given);
    const std::size_t first = PackedLines::packed({given.front()}).size();
    // A line that is cut anywhere is dropped whole: first - 1 leaves none, first and first + 1
    // leave one, and a byte short of the end leaves two.
    const std::pair<std::size_t, std::size_t> cuts[] = {
        {1, 0}, {first - 1, 0}, {first, 1}, {first + 1, 1}, {bytes.size() - 1, 2}};
    for (const auto& [cut, whole] : cuts) {
        EXPECT_EQ(PackedLines::unpacked(std::string_view(bytes).substr(0, cut)).size(), whole) << cut;
    }
    // A length far past the bytes left ends the reading instead of making room for it.
    EXPECT_TRUE(PackedLines::unpacked(std::string(16, '\0') + "\xff\xff\xff\xff\x0f").empty());
}

} // namespace
} // namespace velmorin
