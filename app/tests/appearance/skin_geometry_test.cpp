// The arithmetic of skinned drawing as tables: gradient ends, bevel bands, colours, the marker's and
// a status icon's boxes, and how the marker moves.
#include "app/appearance/skin_geometry.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace SkinGeometry;

TEST(SkinGeometry, GradientEndsFollowTheAngle) {
    struct Case {
        std::optional<double> degrees;
        QPointF start;
        QPointF end;
    };
    const double r = 0.5 - std::sqrt(2.0) / 4; // about 0.146
    for (const Case& c : {Case{std::nullopt, {0.5, 0}, {0.5, 1}}, Case{180.0, {0.5, 0}, {0.5, 1}},
                          Case{0.0, {0.5, 1}, {0.5, 0}}, Case{90.0, {0, 0.5}, {1, 0.5}},
                          Case{270.0, {1, 0.5}, {0, 0.5}}, Case{45.0, {r, 1 - r}, {1 - r, r}}}) {
        const GradientLine line = gradientLine(c.degrees);
        EXPECT_NEAR(line.start.x(), c.start.x(), 1e-9) << c.degrees.value_or(-1);
        EXPECT_NEAR(line.start.y(), c.start.y(), 1e-9) << c.degrees.value_or(-1);
        EXPECT_NEAR(line.end.x(), c.end.x(), 1e-9) << c.degrees.value_or(-1);
        EXPECT_NEAR(line.end.y(), c.end.y(), 1e-9) << c.degrees.value_or(-1);
    }
}

TEST(SkinGeometry, BevelRingsTakeTouchingBandsAndTheirRadiusNeverGoesBelowZero) {
    const auto bands = bevelBands({{"#ffffff", 2}, {"#000000", 1}, {"#808080", 8}}, 8);
    ASSERT_EQ(bands.size(), 3U);
    EXPECT_EQ(bands[0].inset, 0);
    EXPECT_EQ(bands[0].width, 2);
    EXPECT_EQ(bands[0].radius, 8);
    EXPECT_EQ(bands[1].inset, 2);
    EXPECT_EQ(bands[1].radius, 6);
    EXPECT_EQ(bands[2].inset, 3);
    EXPECT_EQ(bands[2].radius, 5);
    EXPECT_EQ(bevelBands({{"#ffffff", 10}, {"#000000", 1}}, 4)[1].radius, 0);
    EXPECT_TRUE(bevelBands({}, 8).empty());
}

TEST(SkinGeometry, ColoursReadOnlyAsHashAndSixDigits) {
    EXPECT_EQ(color("#ff8000"), QColor(255, 128, 0));
    EXPECT_EQ(color("#FF8000"), QColor(255, 128, 0));
    for (const char* bad : {"ff8000", "#ff800", "#ff80000", "#gg8000", "red", ""}) {
        EXPECT_EQ(color(std::string(bad)), std::nullopt) << bad;
        EXPECT_EQ(colorOrClear(std::string(bad)).alpha(), 0) << bad;
    }
    EXPECT_EQ(color(std::nullopt), std::nullopt);
}

TEST(SkinGeometry, WidthsAndShadowBlur) {
    EXPECT_EQ(lineWidth(SkinBorder{.type = "line"}), 1);
    EXPECT_EQ(lineWidth(SkinBorder{.type = "line", .width = 3}), 3);
    EXPECT_EQ(shadowBlur(SkinShadow{.color = "#000000", .blur = 4}), 2);
    EXPECT_EQ(shadowBlur(SkinShadow{.color = "#000000"}), 0);
}

TEST(SkinGeometry, MarkerAndStatusIconBoxes) {
    EXPECT_EQ(markerSize({48, 32}), QSizeF(24, 16));
    EXPECT_EQ(markerSize({16, 16}), QSizeF(16, 16));
    EXPECT_EQ(markerSize({20, 100}), QSizeF(4.8, 24));
    EXPECT_EQ(markerSize({0, 0}), QSizeF());
    // 20 points left of the row, kept where it can be seen, centred on the row.
    EXPECT_EQ(markerBox(QRectF(40, 100, 200, 26), {16, 16}, 0), QRectF(20, 105, 16, 16));
    EXPECT_EQ(markerBox(QRectF(0, 100, 200, 26), {48, 32}, 0), QRectF(0, 105, 24, 16));
    // A row at the view's edge moves its content over to make the marker's room; an indented one has it.
    EXPECT_EQ(markerRoom(QRectF(0, 100, 200, 26), 0), 20);
    EXPECT_EQ(markerRoom(QRectF(12, 100, 200, 26), 0), 8);
    EXPECT_EQ(markerRoom(QRectF(40, 100, 200, 26), 0), 0);

    const QRectF box(10, 20, 12, 12);
    EXPECT_EQ(statusIconRect(box, {40, 20}), QRectF(10, 23, 12, 6));
    EXPECT_EQ(statusIconRect(box, {6, 6}), QRectF(10, 20, 12, 12));
    EXPECT_EQ(statusIconRect(box, {10, 30}), QRectF(14, 20, 4, 12));
}

TEST(SkinGeometry, MarkerPoses) {
    // Inactive: its place kept, nothing shown.
    EXPECT_FALSE(markerPose("bob", false, Motion::full, 0.1).shown);
    // Still: no animation, "none", or reduced motion.
    for (const auto& animation : {std::optional<std::string>(), std::optional<std::string>("none")}) {
        const MarkerPose still = markerPose(animation, true, Motion::full, 0.2);
        EXPECT_TRUE(still.shown);
        EXPECT_EQ(still.offset, 0);
        EXPECT_EQ(still.opacity, 1);
        EXPECT_EQ(still.nextChange, std::nullopt);
    }
    const MarkerPose reduced = markerPose("bob", true, Motion::reduced, 0.3);
    EXPECT_EQ(reduced.offset, 0);
    EXPECT_EQ(reduced.nextChange, std::nullopt);

    // Bob: out to 3 points in 0.3 s, back by 0.6 s, eased at both ends.
    struct Bob {
        double at;
        double offset;
    };
    for (const Bob& b : {Bob{0, 0}, Bob{0.15, 1.5}, Bob{0.3, 3}, Bob{0.45, 1.5}, Bob{0.6, 0}, Bob{0.9, 3}}) {
        EXPECT_NEAR(markerPose("bob", true, Motion::full, b.at).offset, b.offset, 1e-9) << b.at;
    }
    EXPECT_LT(markerPose("bob", true, Motion::full, 0.03).offset, 0.3);

    // Blink: shown for half a second, hidden for half a second, starting shown.
    struct Blink {
        double at;
        double opacity;
        double next;
    };
    for (const Blink& b : {Blink{0, 1, 0.5}, Blink{0.49, 1, 0.5}, Blink{0.5, 0, 1.0}, Blink{1.2, 1, 1.5}}) {
        const MarkerPose pose = markerPose("blink", true, Motion::full, b.at);
        EXPECT_EQ(pose.opacity, b.opacity) << b.at;
        EXPECT_EQ(pose.nextChange, b.next) << b.at;
    }
}

} // namespace
} // namespace velmorin
