// The scene's arithmetic as tables, and pixels where the drawing is arithmetic: balloon boxes and
// their expiry, gestures, props, the shout's outline, doors, and the built-in backdrops.
#include "app/rooms/backdrop_drawing.hpp"
#include "app/rooms/scene_geometry.hpp"
#include "app/rooms/scene_painting.hpp"
#include "app/tests/app_test_support.hpp"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

// Checks geometry and painting against numbers worked out by hand: most tests pass fixed sizes to
// stateless functions and compare results, while the painting tests draw into an in-memory image
// and read single pixels back. This helper supplies the occupant for the geometry tests, with x
// and y as fractions of the scene rather than points. Its default name is capitalised while the
// balloon map below is keyed in lower case, so each balloon lookup also depends on the key being
// matched without regard to case.
Occupant at(double x, double y, std::string name = "Bob") {
    return Occupant{.name = std::move(name), .avatar = "\U0001F642", .x = x, .y = y};
}

TEST(SceneGeometry, PlacesInFractionsAndBalloonsInPoints) {
    const QSizeF scene(600, 400);
    // Each fraction is multiplied by its own side: 0.5 of 600 is 300 and 0.25 of 400 is 100.
    EXPECT_EQ(SceneGeometry::occupantPoint(at(0.5, 0.25), scene), QPointF(300, 100));
    // The box keeps a fixed 200 by 120 points whatever the scene's size. The speaker stands at
    // (300, 200), so centring gives a left edge of 300 - 100 = 200, and the top is 200 - 30 - 120
    // = 50.
    EXPECT_EQ(SceneGeometry::balloonBox(at(0.5, 0.5), scene), QRectF(200, 50, 200, 120));
    // Its bottom edge 30 points above the speaker.
    EXPECT_EQ(SceneGeometry::balloonBox(at(0.5, 0.5), scene).bottom(), 170);
    // In a 300-point-high scene at y 0.05 the box runs from 135 to 15 points above the top edge.
    const QRectF high = SceneGeometry::balloonBox(at(0.5, 0.05), QSizeF(600, 300));
    EXPECT_DOUBLE_EQ(high.top(), -135);
    EXPECT_DOUBLE_EQ(high.bottom(), -15);
    // Doors scale on all four values, unlike balloons: 0.1 and 0.25 of 600 give 60 and 150, 0.2
    // and 0.5 of 400 give 80 and 200.
    EXPECT_EQ(SceneGeometry::doorRect(Door{.x = 0.1, .y = 0.2, .width = 0.25, .height = 0.5}, scene),
              QRectF(60, 80, 150, 200));
    // Nothing is clamped.
    EXPECT_EQ(SceneGeometry::occupantPoint(at(1.5, -0.5), scene), QPointF(900, -200));
}

TEST(SceneGeometry, ClicksAndDrags) {
    const QSizeF scene(600, 400);
    // The inverse of occupantPoint: points divided by the scene's sides give back the fractions.
    EXPECT_EQ(SceneGeometry::clickFraction(QPointF(300, 200), scene), QPointF(0.5, 0.5));
    // Moving 5 points on both axes covers about 7.07 points and still counts as a click, while 8
    // points along one axis is a drag. Adding the axes together would make the first move 10 and
    // break this pair.
    EXPECT_FALSE(SceneGeometry::isDrag(QPointF(10, 10), QPointF(15, 15)));
    EXPECT_TRUE(SceneGeometry::isDrag(QPointF(10, 10), QPointF(18, 10)));
    // The drag runs up and to the left, so the corners must be put in order before dividing;
    // otherwise width and height would come out negative. The ordered rectangle starts at (40, 20)
    // and is 60 by 60, which gives 40/600, 20/400, 60/600 and 60/400.
    const QRectF drawn = SceneGeometry::dragFractions(QPointF(100, 80), QPointF(40, 20), scene);
    EXPECT_NEAR(drawn.x(), 0.0667, 1e-4);
    EXPECT_DOUBLE_EQ(drawn.y(), 0.05);
    EXPECT_DOUBLE_EQ(drawn.width(), 0.1);
    EXPECT_DOUBLE_EQ(drawn.height(), 0.15);
    EXPECT_TRUE(SceneGeometry::drawsDoor(drawn));
    // Both sides must be greater than 0.03 of the scene. Exactly 0.03 on either side is too small,
    // however long the other side is.
    EXPECT_FALSE(SceneGeometry::drawsDoor(QRectF(0, 0, 0.03, 0.5)));
    EXPECT_FALSE(SceneGeometry::drawsDoor(QRectF(0, 0, 0.5, 0.03)));
    EXPECT_TRUE(SceneGeometry::drawsDoor(QRectF(0, 0, 0.031, 0.031)));
}

TEST(SceneGeometry, BalloonsShowUntilTheirLifetimeUnlessStickyOrBlocked) {
    // The current time is an argument of balloonFor, so ages are made by adding to this one
    // instant and the test never has to wait.
    const Date arrived = std::chrono::system_clock::now();
    const auto noone = [](const std::string&) { return false; };
    // Builds a map with a single balloon, keyed by the speaker's name in lower case, that differs
    // between cases only in its kind.
    const auto balloons = [&](Balloon::Kind kind) {
        return std::map<std::string, RoomBalloon>{
            {"bob", RoomBalloon{.text = "hi", .at = arrived, .kind = kind}}};
    };
    struct Case {
        const char* what;
        Balloon::Kind kind;
        std::chrono::milliseconds age;
        bool shown;
    };
    // The lifetime passed below is 8 seconds and its end is exclusive: 7900 ms still shows, 8000
    // ms does not. Thinking expires like saying, and sticky ignores age altogether.
    const Case cases[] = {
        {"young", Balloon::Kind::say, 7900ms, true},
        {"at the lifetime", Balloon::Kind::say, 8000ms, false},
        {"older", Balloon::Kind::think, 8500ms, false},
        {"sticky, old", Balloon::Kind::sticky, 3600s, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const auto shown =
            SceneGeometry::balloonFor(balloons(test.kind), at(0.5, 0.5), arrived + test.age, 8, noone);
        EXPECT_EQ(shown.text.has_value(), test.shown);
    }
    // The speaker's name in another case finds the balloon; a blocked speaker shows none.
    EXPECT_TRUE(
        SceneGeometry::balloonFor(balloons(Balloon::Kind::say), at(0.5, 0.5, "BOB"), arrived, 8, noone).text);
    // The balloon is fresh here, with age zero, so only the blocking predicate can be what hides
    // it.
    EXPECT_FALSE(SceneGeometry::balloonFor(balloons(Balloon::Kind::say), at(0.5, 0.5), arrived, 8,
                                           [](const std::string&) { return true; })
                     .text);
    EXPECT_FALSE(SceneGeometry::balloonFor({}, at(0.5, 0.5), arrived, 8, noone).text);
}

TEST(SceneGeometry, PropsAroundTheAvatar) {
    // Covering and ordinary props are interleaved, so the test sees both that the first cover wins
    // and that the others keep their order once covers are taken out.
    Occupant worn = at(0.5, 0.5);
    worn.props = std::vector<Prop>{{.emoji = "a", .x = 0, .y = -0.85},
                                   {.emoji = "cover", .covers = true},
                                   {.emoji = "b", .x = 0.75, .y = 0.35, .size = 2},
                                   {.emoji = "second cover", .covers = true}};
    EXPECT_EQ(SceneGeometry::cover(worn)->emoji, "cover");
    const std::vector<Prop> around = SceneGeometry::around(worn);
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(around.size(), 2U);
    EXPECT_EQ(around[1].emoji, "b");
    // Prop offsets are in units of 26 points from the avatar's centre: -0.85 * 26 = -22.1, and a
    // negative y lies above the avatar.
    const QPointF head = SceneGeometry::propCentre(around[0], QPointF(100, 100));
    EXPECT_DOUBLE_EQ(head.y(), 100 - 22.1);
    // The edge is the given base times the prop's size. The first prop leaves size at its default
    // and keeps 30; the second has size 2 and gets 60.
    EXPECT_DOUBLE_EQ(SceneGeometry::propEdge(around[0], 30), 30);
    EXPECT_DOUBLE_EQ(SceneGeometry::propEdge(around[1], 30), 60);
    // The placeholder's type is 73 % of the edge: 60 * 0.73 = 43.8.
    EXPECT_NEAR(SceneGeometry::placeholderPointSize(60), 43.8, 1e-9);
    EXPECT_FALSE(SceneGeometry::cover(at(0, 0)));
}

TEST(SceneGeometry, TheShoutsOutline) {
    EXPECT_EQ(SceneGeometry::spikeCount(QSizeF(100, 40)), 12);
    EXPECT_EQ(SceneGeometry::spikeCount(QSizeF(200, 60)), 18);
    const QRectF rect(0, 0, 200, 60);
    const QPainterPath path = SceneGeometry::spikyBalloon(rect);
    // Eighteen spikes give a tip and a notch each, 36 corners, and one more element brings the
    // outline back to its start.
    ASSERT_EQ(path.elementCount(), 2 * 18 + 1);
    // The first tip sits at angle zero on the ellipse that fills the rectangle: centre (100, 30)
    // plus the half width of 100.
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(200, 30));
    // Point 1 is a notch at 82 %, towards positive y.
    const double angle = 2 * std::numbers::pi / 36;
    // The 36 corners are 10 degrees apart. The notch uses 82 % of each half side, 82 and 24.6,
    // which puts it near (180.75, 34.27).
    EXPECT_NEAR(path.elementAt(1).x, 100 + 100 * 0.82 * std::cos(angle), 1e-9);
    EXPECT_NEAR(path.elementAt(1).y, 30 + 30 * 0.82 * std::sin(angle), 1e-9);
    // Qt's y axis points down, so a larger y means the outline runs clockwise on screen.
    EXPECT_GT(path.elementAt(1).y, 30);
}

TEST(DoorView, LookAndWords) {
    using Look = DoorView::Look;
    // The first argument is editing and the second hovering. Both are plain booleans, so swapping
    // them would still compile.
    EXPECT_EQ(DoorView::look(false, false), (Look{0.08, false, 0.45, 1}));
    EXPECT_EQ(DoorView::look(false, true), (Look{0.22, false, 0.9, 2}));
    EXPECT_EQ(DoorView::look(true, false).dashedGold, true);
    // Hovering strengthens the fill while editing too; the dashes do not replace that effect.
    EXPECT_EQ(DoorView::look(true, true).fillOpacity, 0.22);
    const Door plain{.id = "door1", .target = "Garden"};
    EXPECT_EQ(DoorView::label(plain), "Garden");
    // The tooltip names the target even when the door has a label of its own, as the labelled door
    // below shows, so a visitor still learns where it leads.
    EXPECT_EQ(DoorView::tooltip(plain, false), "To Garden");
    EXPECT_EQ(DoorView::tooltip(plain, true), "Click to change or remove this door");
    Door labelled = plain;
    labelled.label = "Out";
    EXPECT_EQ(DoorView::label(labelled), "Out");
    EXPECT_EQ(DoorView::tooltip(labelled, false), "To Garden");
}

TEST(DoorView, OutlineInsideTheEdgeFillByHoverAndGoldDashesWhileEditing) {
    // Black behind the door makes each pixel readable as arithmetic: white laid over it at opacity
    // 0.08 leaves a red channel of about 0.08. The margins around the 100 by 60 door leave room to
    // check that nothing spills out.
    const auto paintDoor = [](bool editing, bool hovering) {
        QImage image(140, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        DoorView::paint(painter, Door{.target = "Garden"}, QRectF(20, 30, 100, 60), QRectF(0, 0, 400, 300),
                        editing, hovering, QColor(255, 200, 0));
        return image;
    };
    const QImage plain = paintDoor(false, false);
    EXPECT_NEAR(plain.pixelColor(70, 60).redF(), 0.08, 0.02);
    // One point of white at 45 % just inside the left edge, nothing outside it.
    EXPECT_NEAR(plain.pixelColor(20, 60).redF(), 0.08 * 0.55 + 0.45, 0.03);
    // The idle outline is one point wide, so the second column in already shows the bare fill.
    EXPECT_NEAR(plain.pixelColor(21, 60).redF(), 0.08, 0.02);
    EXPECT_EQ(plain.pixelColor(19, 60).redF(), 0);
    const QImage hovered = paintDoor(false, true);
    EXPECT_NEAR(hovered.pixelColor(70, 60).redF(), 0.22, 0.02);
    // Hovering widens the outline to two points at 90 %, so the column that held only fill before
    // now reads about 0.22 * 0.1 + 0.9 = 0.92.
    EXPECT_GT(hovered.pixelColor(21, 60).redF(), 0.85);
    const QImage editing = paintDoor(true, false);
    int gold = 0;
    int gaps = 0;
    // Walks 40 pixels down the left edge, clear of both corners. A gap shows only the faint fill,
    // so its red is low and it lands in the second count. The loose minimums below do not depend
    // on where a dash starts.
    for (int y = 40; y < 80; ++y) {
        const QColor seen = editing.pixelColor(20, y);
        (seen.redF() > 0.8 && seen.blueF() < 0.3 ? gold : gaps) += 1;
    }
    EXPECT_GT(gold, 10);
    EXPECT_GT(gaps, 5);
}

TEST(BalloonView, EmotesShowTheActionWithTheStyleOnIt) {
    // Positions 4 to 9 cover "waves" in the typed text, with the end exclusive.
    const TextStyle spanned{.spans = std::vector<TextStyle::Span>{{.from = 4, .to = 9, .color = "#ff0000"}}};
    const BalloonView::Shown shown = BalloonView::shown("/me waves", spanned);
    EXPECT_EQ(shown.text, "_waves_");
    ASSERT_TRUE(shown.style && shown.style->spans && shown.style->spans->size() == 1);
    // Dropping the four characters of "/me " and adding one underscore in front moves each
    // position by -3, so 4 to 9 becomes 1 to 6 and still covers the same word.
    EXPECT_EQ((*shown.style->spans)[0].from, 1);
    EXPECT_EQ((*shown.style->spans)[0].to, 6);
    // A span that began inside "/me " never reaches before the text.
    const TextStyle early{.spans = std::vector<TextStyle::Span>{{.from = 0, .to = 6, .color = "#ff0000"}}};
    const BalloonView::Shown clamped = BalloonView::shown("/me waves", early);
    ASSERT_TRUE(clamped.style && clamped.style->spans && !clamped.style->spans->empty());
    // Shifted by -3, the start at 0 would become -3, which is no position in the text.
    EXPECT_GE((*clamped.style->spans)[0].from, 0);
    // Text that is not an emote passes through with its style untouched, even though this span
    // ends beyond the five letters of "hello".
    EXPECT_EQ(BalloonView::shown("hello", spanned).text, "hello");
    EXPECT_EQ(BalloonView::shown("hello", spanned).style, spanned);
}

TEST(BalloonView, FourLinesAtMostAndTheBubbleStandsAtTheBottom) {
    // The run of 400 letters has no space to break at, so the limit must also hold for a word far
    // longer than a line.
    SceneGeometry::ShownBalloon tall{.text = std::string(40, 'w') + " " + std::string(400, 'x')};
    const auto doc = BalloonView::document(tall, {});
    // The 30 points are slack for whatever the document adds around its lines; a fifth line alone
    // may fit in it, but the full text would not.
    EXPECT_LE(doc->documentLayout()->documentSize().height(),
              4 * QFontMetricsF(doc->defaultFont()).lineSpacing() + 30);
    const QRectF box(0, 0, 200, 120);
    // A say bubble adds 8 points at each side and 5 above and below: 50 by 14 becomes 66 by 24. It
    // is centred, (200 - 66) / 2 = 67, and rests on the box's bottom edge at 120.
    EXPECT_EQ(BalloonView::bubble(box, QSizeF(50, 14), Balloon::Kind::say), QRectF(67, 96, 66, 24));
    // A thought ends 14 points above the bottom of the box.
    EXPECT_EQ(BalloonView::bubble(box, QSizeF(50, 14), Balloon::Kind::think).bottom(), 106);
    // A shout needs wider margins, 16 at each side and 12 above and below, which gives 82 by 38;
    // it still reaches the bottom edge, 82 + 38 = 120.
    EXPECT_EQ(BalloonView::bubble(box, QSizeF(50, 14), Balloon::Kind::shout), QRectF(59, 82, 82, 38));
}

TEST(BalloonView, EachLineReadsInItsOwnDirectionInsideTheBubble) {
    // The first strongly directional character decides, so digits and punctuation are passed over
    // and later words in the other script change nothing. A line break starts a new block that
    // decides for itself.
    const std::pair<const char*, std::vector<Qt::LayoutDirection>> cases[] = {
        {"Hello, everyone!", {Qt::LeftToRight}},
        {"\u05e9\u05dc\u05d5\u05dd \u05dc\u05db\u05d5\u05dc\u05dd", {Qt::RightToLeft}},
        // An Arabic letter mark, then digits: the mark is the line's first strong letter.
        {"\u061c123 \u0645\u0631\u062d\u0628\u0627 456", {Qt::RightToLeft}},
        {"\u05e9\u05dc\u05d5\u05dd means hello", {Qt::RightToLeft}},
        {"123 hello?\n\u05e9\u05dc\u05d5\u05dd", {Qt::LeftToRight, Qt::RightToLeft}},
    };
    for (const auto& [text, directions] : cases) {
        SCOPED_TRACE(text);
        const auto doc = BalloonView::document({.text = text}, {});
        // Rounded up to a whole point, so that the width is not narrower than the longest line.
        const double width = std::ceil(doc->idealWidth());
        std::vector<Qt::LayoutDirection> seen;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            seen.push_back(block.textDirection());
            QTextLayout& layout = *block.layout();
            for (int at = 0; at < layout.lineCount(); ++at) {
                // What the bubble, as wide as the longest line, is drawn around.
                const QRectF line = layout.lineAt(at).naturalTextRect().translated(layout.position());
                // Right-to-left lines are aligned from the far side, so a layout wider than the
                // bubble would push them out past its right edge. Half a point is allowed for
                // rounding.
                EXPECT_GE(line.left(), -0.5);
                EXPECT_LE(line.right(), width + 0.5);
            }
        }
        EXPECT_EQ(seen, directions);
    }
}

TEST(Backdrops, WordsAreComparedExactly) {
    using Drawing = BackdropDrawing::Drawing;
    // A different capital letter is enough to miss a match, and a word with no drawing of its own
    // falls back to the lobby instead of failing.
    const std::pair<const char*, Drawing> cases[] = {
        {"rooftop", Drawing::rooftop}, {"terminal", Drawing::terminal}, {"lounge", Drawing::lounge},
        {"arcade", Drawing::arcade},   {"Rooftop", Drawing::lobby},     {"", Drawing::lobby},
        {"lobby", Drawing::lobby},     {"cafe", Drawing::lobby},
    };
    for (const auto& [word, drawing] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(BackdropDrawing::drawingFor(word), drawing);
    }
}

TEST(Backdrops, StarsComeFromTheSeededGenerator) {
    // The generator by hand: state 7, one MMIX step, the top 53 bits.
    uint64_t state = 7;
    // Unsigned arithmetic wraps modulo 2 to the 64th, and the generator relies on that wrap.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    BackdropDrawing::StarSteps steps;
    // Shifting by 11 leaves 53 bits, and the divisor is 2 to the 53rd, so the result lies from 0
    // up to but not including 1. A double holds it exactly, which is why plain equality works
    // here.
    EXPECT_EQ(steps.next(), static_cast<double>(state >> 11) / 9007199254740992.0);

    const auto small = BackdropDrawing::stars(QSizeF(300, 200));
    const auto large = BackdropDrawing::stars(QSizeF(600, 400));
    ASSERT_EQ(small.size(), 80U);
    // Each call starts the generator afresh, so repainting the same size leaves the stars where
    // they were.
    EXPECT_EQ(small, BackdropDrawing::stars(QSizeF(300, 200)));
    for (std::size_t i = 0; i < small.size(); ++i) {
        // Stars are fractions of the scene, so the same star moves in proportion when the scene
        // grows. The y bound keeps them in the upper 60 %, above 240 of 400 points.
        EXPECT_DOUBLE_EQ(large[i].x(), 2 * small[i].x());
        EXPECT_LT(large[i].y(), 400 * 0.6);
    }
}

TEST(Backdrops, PromptsAndFanLines) {
    const auto prompts = BackdropDrawing::prompts(QSizeF(600, 400));
    // Rows start at 8 and step by 16, so the last is 8 + 24 * 16 = 392.
    ASSERT_EQ(prompts.size(), 25U);
    EXPECT_EQ(prompts.front(), QPointF(30, 8));
    EXPECT_EQ(prompts.back(), QPointF(30, 392));
    // A row must start strictly above the bottom edge; at height 8 even the first one does not.
    EXPECT_TRUE(BackdropDrawing::prompts(QSizeF(600, 8)).empty());

    const auto lines = BackdropDrawing::fanLines(QSizeF(600, 400));
    ASSERT_EQ(lines.size(), 16U);
    for (const QLineF& line : lines) {
        // The fan's lines share one vanishing point, halfway across and 45 % down, and end on the
        // bottom edge.
        EXPECT_EQ(line.p1(), QPointF(300, 180));
        EXPECT_EQ(line.p2().y(), 400);
    }
    // The ends are 120 points apart, from one scene width left of the scene to one width right of
    // it: -600 + 5 * 120 = 0 and -600 + 15 * 120 = 1200.
    EXPECT_EQ(lines.front().p2().x(), -600);
    EXPECT_EQ(lines[5].p2(), QPointF(0, 400));
    EXPECT_EQ(lines.back().p2().x(), 1200);
}

// Paints one backdrop at one pixel per point onto a transparent image, so an area the drawing
// leaves out cannot pass for an opaque colour.
QImage painted(std::string_view scene, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BackdropDrawing::paint(painter, scene, QSizeF(size));
    return image;
}

TEST(Backdrops, PixelsFollowTheArithmetic) {
    const QImage lobby = painted("lobby", QSize(200, 300));
    // The floor band: 110 points along the bottom.
    EXPECT_EQ(lobby.pixelColor(100, 299).rgb(), QColor::fromRgbF(0.55F, 0.4F, 0.3F).rgb());
    // The floor begins at 300 - 110 = 190. Rows 191 and 188 lie on either side, leaving out the
    // two rows that meet at the edge.
    EXPECT_EQ(lobby.pixelColor(100, 191).rgb(), QColor::fromRgbF(0.55F, 0.4F, 0.3F).rgb());
    EXPECT_NE(lobby.pixelColor(100, 188).rgb(), QColor::fromRgbF(0.55F, 0.4F, 0.3F).rgb());
    EXPECT_NEAR(lobby.pixelColor(100, 0).blueF(), 0.95, 0.02);

    const QImage roof = painted("rooftop", QSize(300, 200));
    EXPECT_EQ(roof.pixelColor(150, 199).rgb(), QColor::fromRgbF(0.2F, 0.2F, 0.2F).rgb());
    // A star's dot is pale where the sky near it is dark.
    // A star above the roof: the roof is drawn over those below its top edge.
    const auto stars = BackdropDrawing::stars(QSizeF(300, 200));
    // The list holds the corners of the dots, so one point is added both ways to read a pixel
    // inside the dot.
    const QPointF star = *std::find_if(stars.begin(), stars.end(), [](QPointF corner) {
        return corner.y() < 100;
    }) + QPointF(1, 1);
    EXPECT_GT(roof.pixelColor(static_cast<int>(star.x()), static_cast<int>(star.y())).lightnessF(), 0.3);

    const QImage arcade = painted("arcade", QSize(600, 400));
    // The line for x = 200 ends at the bottom-left corner; one line starts at the vanishing point.
    EXPECT_GT(arcade.pixelColor(300, 181).redF(), 0.3);
    // This pixel is above the vanishing point at y 180, where no fan line reaches, so it shows the
    // bare background.
    EXPECT_NEAR(arcade.pixelColor(590, 5).redF(), 0.05, 0.01);

    const QImage terminal = painted("terminal", QSize(100, 40));
    EXPECT_EQ(terminal.pixelColor(90, 30).rgb(), QColor(Qt::black).rgb());
}

} // namespace
} // namespace velmorin
