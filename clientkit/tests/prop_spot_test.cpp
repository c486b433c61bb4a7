/*
 * Pins down the spots a prop can take around an avatar, and how a prop's position is turned back
 * into a spot. Both tests are tables, so a new spot needs a row in the first and a changed offset
 * may move the nearest spot in the second.
 */
#include "clientkit/session/records/prop_spot.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(PropSpot, TextsOffsetsAndOrder) {
    struct Row {
        PropSpot spot;
        const char* text;
        double x;
        double y;
    };
    // Rows follow the order of PropSpots::all, as the loop compares them by index. Negative y is
    // above the avatar's centre.
    const Row rows[] = {
        {PropSpot::head, "On head", 0, -0.85},          {PropSpot::face, "On face", 0, -0.05},
        {PropSpot::leftHand, "Left hand", -0.75, 0.35}, {PropSpot::rightHand, "Right hand", 0.75, 0.35},
        {PropSpot::floating, "Floating", 0.8, -0.9},    {PropSpot::instead, "Instead of me", 0, 0},
    };
    ASSERT_EQ(PropSpots::all.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.text);
        EXPECT_EQ(PropSpots::all[i], row.spot);
        EXPECT_EQ(PropSpots::text(row.spot), row.text);
        EXPECT_EQ(PropSpots::fromText(row.text), row.spot);
        EXPECT_EQ(PropSpots::x(row.spot), row.x);
        EXPECT_EQ(PropSpots::y(row.spot), row.y);
    }
    // The spots around the avatar are all but the last, so `instead` has to stay at the end.
    EXPECT_EQ(std::vector(PropSpots::around.begin(), PropSpots::around.end()),
              std::vector(PropSpots::all.begin(), PropSpots::all.end() - 1));
    EXPECT_FALSE(PropSpots::fromText("on head"));
    EXPECT_FALSE(PropSpots::fromText(""));
}

TEST(PropSpot, APropIsAtTheNearestSpotBesideTheAvatarUnlessItCovers) {
    struct Case {
        const char* what;
        Prop prop;
        PropSpot spot;
    };
    // Below the hands, (0, 1.5) is equally far from both, 0.75² + 1.15² = 1.885 squared against
    // 2.4025 for the face, and the tie goes to the left hand. At (0, 0) the offset of `instead`
    // matches exactly, yet only a covering prop gets it.
    const Case cases[] = {
        {"exactly on the face", Prop{.x = 0, .y = -0.05}, PropSpot::face},
        {"near the floating spot", Prop{.x = 1.5, .y = -2}, PropSpot::floating},
        {"between the hands, below", Prop{.x = 0, .y = 1.5}, PropSpot::leftHand},
        {"the centre is nearest the face", Prop{.x = 0, .y = 0}, PropSpot::face},
        {"covering, far away", Prop{.x = 5, .y = 5, .covers = true}, PropSpot::instead},
        {"not covering", Prop{.x = 0, .y = -0.85, .covers = false}, PropSpot::head},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(PropSpots::of(test.prop), test.spot) << test.what;
    }
}

} // namespace
} // namespace velmorin
