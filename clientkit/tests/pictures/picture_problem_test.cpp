#include "clientkit/pictures/picture_problem_message.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using Kind = PictureProblem::Kind;

TEST(PictureProblem, AnUnreadableFileIsNamedBetweenTypographicQuotes) {
    const PictureProblem problem(Kind::unreadable);
    const Sentence shown = message(problem, "/home/alice/Pictures/\u05E7\u05D5\u05D1\u05E5.png");
    EXPECT_EQ(shown.sent(),
              "\u201C\u05E7\u05D5\u05D1\u05E5.png\u201D isn't a picture Velmorin can read. Try a PNG, "
              "JPEG, HEIC, GIF, or WebP.");
    // The file's name is a piece of its own, so a right-to-left name can't turn the words around it.
    std::vector<std::string_view> outside;
    for (const Sentence::Piece& piece : shown.pieces()) {
        if (piece.outside) {
            outside.push_back(piece.text);
        }
    }
    EXPECT_EQ(outside, std::vector<std::string_view>{"\u05E7\u05D5\u05D1\u05E5.png"});
    // What goes to the operators never carries the member's file name.
    EXPECT_EQ(PictureProblem::description(Kind::unreadable),
              "That file isn't a picture Velmorin can read. Try a PNG, JPEG, HEIC, GIF, or WebP.");
}

TEST(PictureProblem, SizeProblemsReadTheSameWithOrWithoutTheFile) {
    for (Kind kind : {Kind::tooBig, Kind::tooBigSmall, Kind::tooBigAnimation}) {
        EXPECT_EQ(message(PictureProblem(kind), "/tmp/huge.png"),
                  Sentence::words(PictureProblem::description(kind)));
    }
}

} // namespace
} // namespace velmorin
