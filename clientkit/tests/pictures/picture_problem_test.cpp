#include "clientkit/pictures/picture_problem_message.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using Kind = PictureProblem::Kind;

TEST(PictureProblem, AnUnreadableFileIsNamedBetweenTypographicQuotes) {
    const PictureProblem problem(Kind::unreadable);
    EXPECT_EQ(
        message(problem, "/home/alice/Pictures/notes.png"),
        "\u201Cnotes.png\u201D isn't a picture Velmorin can read. Try a PNG, JPEG, HEIC, GIF, or WebP.");
    // What goes to the operators never carries the member's file name.
    EXPECT_EQ(PictureProblem::description(Kind::unreadable),
              "That file isn't a picture Velmorin can read. Try a PNG, JPEG, HEIC, GIF, or WebP.");
}

TEST(PictureProblem, SizeProblemsReadTheSameWithOrWithoutTheFile) {
    for (Kind kind : {Kind::tooBig, Kind::tooBigSmall, Kind::tooBigAnimation}) {
        EXPECT_EQ(message(PictureProblem(kind), "/tmp/huge.png"), PictureProblem::description(kind));
    }
}

} // namespace
} // namespace velmorin
