#include "clientkit/session/records/chat_line.hpp"
#include "protocol/records/sentence.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorin {
namespace {

// The runs of a sentence as text and kind, for comparing whole.
std::vector<std::pair<std::string, bool>> runs(const Sentence& sentence) {
    std::vector<std::pair<std::string, bool>> out;
    for (const Sentence::Piece& piece : sentence.pieces()) {
        out.emplace_back(std::string(piece.text), piece.outside);
    }
    return out;
}

TEST(Sentence, APatternPutsEachPieceWhereItsMarkStands) {
    const struct {
        Sentence made;
        std::string text;
        std::vector<TextSpan> spans;
    } cases[] = {
        {Sentence::of("Delete %1?", {"Ada"}), "Delete Ada?", {{.from = 7, .to = 10}}},
        {Sentence::of("%2 wrote to %1", {"Bob", "Ada"}),
         "Ada wrote to Bob",
         {{.from = 0, .to = 3}, {.from = 13, .to = 16}}},
        {Sentence::of("%1 and %1", {"Zed"}), "Zed and Zed", {{.from = 0, .to = 3}, {.from = 8, .to = 11}}},
        // A mark no piece was given for, a lone sign and a sign at the end are the app's words.
        {Sentence::of("%1 is 100%2 sure, 5%", {"Ada"}), "Ada is 100%2 sure, 5%", {{.from = 0, .to = 3}}},
        // A piece sent empty shows nothing, and marks nothing.
        {Sentence::of("Delete %1?", {""}), "Delete ?", {}},
        // A piece holding a mark is not read again.
        {Sentence::of("%1 and %2", {"%2", "Bo"}), "%2 and Bo", {{.from = 0, .to = 2}, {.from = 7, .to = 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.made.sent(), c.text);
        EXPECT_EQ(c.made.spans, c.spans);
    }
}

// A sentence written with a pattern is the same as one joined from its pieces, and keeps which pieces
// are said; the joined text is what a record stores and a copy gives.
TEST(Sentence, JoinedPiecesMarkWhereEachStandsAndWhetherItWasSaid) {
    const Sentence joined = "You are in " + Sentence::outside("Lobby") + ". " + Sentence::said("Be kind");
    EXPECT_EQ(joined.sent(), "You are in Lobby. Be kind");
    EXPECT_EQ(joined.spans,
              (std::vector<TextSpan>{{.from = 11, .to = 16}, {.from = 18, .to = 25, .said = true}}));
    Sentence appended("You are in ");
    appended += Sentence::outside("Lobby");
    appended += ".";
    EXPECT_EQ(appended, Sentence::of("You are in %1.", {"Lobby"}));
    EXPECT_EQ(Sentence::words("Ada") + "!", Sentence("Ada!"));
    EXPECT_NE(Sentence::outside("Ada"), Sentence::words("Ada")) << "the same letters, not the same words";

    const ChatLine line = ChatLine::system(joined);
    EXPECT_EQ(line.text, joined.sent());
    EXPECT_EQ(line.outside, joined.spans);
}

// Spans come back from the client's own files: any that lie outside the text, run backwards or overlap
// are taken within the text and in order, so that the runs still join to the text as it was stored.
TEST(Sentence, RunsOfStoredSpansStayWithinTheTextAndInOrder) {
    EXPECT_EQ(runs(Sentence::of("Warn %1?", {"Ada"})),
              (std::vector<std::pair<std::string, bool>>{{"Warn ", false}, {"Ada", true}, {"?", false}}));
    const struct {
        std::vector<TextSpan> spans;
        std::vector<std::pair<std::string, bool>> runs;
    } cases[] = {
        {{{.from = 2, .to = 4}, {.from = 1, .to = 3}},
         {{"ab", false}, {"cd", true}, {"", true}, {"ef", false}}},
        {{{.from = 4, .to = 2}}, {{"abcd", false}, {"", true}, {"ef", false}}},
        {{{.from = -5, .to = 1}, {.from = 5, .to = 99}}, {{"a", true}, {"bcde", false}, {"f", true}}},
        {{{.from = 40, .to = 50}}, {{"abcdef", false}, {"", true}}},
    };
    for (const auto& c : cases) {
        const Sentence stored = Sentence::noted("abcdef", c.spans);
        EXPECT_EQ(runs(stored), c.runs);
        std::string whole;
        for (const Sentence::Piece& piece : stored.pieces()) {
            whole += piece.text;
        }
        EXPECT_EQ(whole, stored.sent());
    }
}

} // namespace
} // namespace velmorin
