/*
 * Checks that balloon kinds are read from their exact lowercase words, that other words give no
 * kind, and that a kind gives its word back.
 */
#include "clientkit/text/balloon.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(BalloonKindWord, ExactWordsOnly) {
    EXPECT_EQ(Balloon::kindNamed("shout"), Balloon::Kind::shout);
    EXPECT_EQ(Balloon::kindNamed("say"), Balloon::Kind::say);
    EXPECT_EQ(Balloon::kindNamed("Shout"), std::nullopt);
    EXPECT_EQ(Balloon::kindNamed("yell"), std::nullopt);
    EXPECT_EQ(Balloon::wordOf(Balloon::Kind::sticky), "sticky");
}

} // namespace
} // namespace velmorin
