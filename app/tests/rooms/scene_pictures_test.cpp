// The scene keeps each occupant's drawing and each balloon as a picture between redraws: whatever the
// picture shows that changes must show at the next redraw, exactly as a scene drawn afresh shows it.
#include "app/appearance/look.hpp"
#include "app/rooms/scene_view.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/tests/picture_test_support.hpp"
#include "app/widgets/pictures/picture_requests.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace velmorin {
namespace {

using testing::eventually;
using testing::WebAnswer;

const Date noon = std::chrono::sys_days(std::chrono::year_month_day(
                      std::chrono::year(2026), std::chrono::month(5), std::chrono::day(4))) +
                  std::chrono::hours(12);

struct Scene {
    Scene(const JoinedRoom& room, const std::string& me, RemoteImages& cache = RemoteImages::shared())
        : view(room, me, SceneView::Clock{.timers = timers, .now = [] { return noon; }}, {}, nullptr, cache) {
        view.resize(300, 200);
    }
    // At 2x, where a kept picture put down a pixel off would show.
    QImage drawn() {
        QImage image(QSize(600, 400), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.paintScene(painter);
        return image;
    }

    ManualTimers timers;
    SceneView view;
};

JoinedRoom roomWithAda() {
    JoinedRoom room(RoomInfo{.name = "Den", .scene = "lobby"}, {});
    room.occupants.emplace("ada", Occupant{.name = "Ada", .avatar = "\U0001F642", .x = 0.43, .y = 0.61});
    room.balloons.emplace("ada", RoomBalloon{.text = "hello", .at = noon, .kind = Balloon::Kind::say});
    return room;
}

// Whether a row of the picture holds a dark, mostly opaque pixel: a label's capsule.
bool darkInRow(const QImage& picture, int y) {
    for (int x = 0; x < picture.width(); ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        if (pixel.alpha() > 100 && pixel.lightness() < 80) {
            return true;
        }
    }
    return false;
}

TEST(ScenePainting, DoorLabelsStraddleTheDoorsTopEdgeAndShoutsAreHeavy) {
    QImage picture(QSize(200, 120), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    DoorView::paint(painter, Door{.id = "d", .target = "Garden"}, QRectF(40, 40, 120, 60),
                    QRectF(0, 0, 400, 300), false, false, Qt::yellow);
    painter.end();
    // The label's top stands 9 points above the door's, so the capsule reaches over the edge at 40.
    EXPECT_FALSE(darkInRow(picture, 29));
    EXPECT_TRUE(darkInRow(picture, 33));
    EXPECT_TRUE(darkInRow(picture, 42));
    EXPECT_FALSE(darkInRow(picture, 60));

    for (const auto kind : {Balloon::Kind::say, Balloon::Kind::shout}) {
        const auto doc = BalloonView::document({.text = "hi all", .kind = kind}, {});
        QTextCursor inside(doc.get());
        inside.setPosition(2);
        EXPECT_EQ(inside.charFormat().fontWeight(),
                  kind == Balloon::Kind::shout ? QFont::ExtraBold : QFont::Normal);
    }
}

// A door's label, and a name, in a scene too narrow for them: drawn inside the scene, ending in an
// ellipsis, never cut off at the scene's edge.
TEST(ScenePainting, LabelsTooWideForTheSceneEndInAnEllipsisInsideIt) {
    const QRectF scene(0, 0, 160, 120);
    const std::string label = "The Garden Behind the Old Lighthouse on the Hill";
    const auto drawnInside = [&scene](const testing::DrawnText& drawn) {
        bool ellipsis = false;
        for (const testing::DrawnText::Run& run : drawn.runs()) {
            EXPECT_GE(run.place.left(), scene.left() - 1) << run.text.toStdString();
            EXPECT_LE(run.place.right(), scene.right() + 1) << run.text.toStdString();
            EXPECT_GE(run.place.top(), scene.top() - 1) << run.text.toStdString();
            ellipsis = ellipsis || run.text.endsWith(QChar(0x2026));
        }
        return ellipsis;
    };
    // At the right edge, and at the top, where the label rises over the door.
    for (const QRectF door : {QRectF(120, 40, 40, 60), QRectF(0, 0, 40, 60)}) {
        testing::DrawnText drawn(scene.size().toSize());
        QPainter painter(&drawn);
        DoorView::paint(painter, Door{.id = "d", .target = "garden", .label = label}, door, scene, false,
                        false, Qt::yellow);
        painter.end();
        EXPECT_TRUE(drawnInside(drawn)) << "the door's label ends in an ellipsis";
    }
    // A name's capsule is drawn the same way, as wide as the scene at most.
    const Occupant occupant{.name = label, .avatar = "\U0001F642", .x = 0.9, .y = 0.5};
    const AvatarView::Layout placed =
        AvatarView::layout(occupant, SceneGeometry::occupantPoint(occupant, scene.size()), scene);
    EXPECT_TRUE(scene.contains(placed.label)) << "the name stays inside the scene";
}

TEST(ScenePainting, ANameNearTheScenesEdgesStaysWholeInsideIt) {
    const QRectF scene(0, 0, 300, 200);
    const std::string longName = "someone_with_a_long_name";
    struct Case {
        double x;
        double y;
        std::string name;
    };
    // The lowest spots a click reaches, and the sides, with a short and a long name.
    for (const Case& one : {Case{0.5, 1.0, longName}, Case{0.5, 0.97, "Ada"}, Case{0.3, 0.9, longName},
                            Case{0.01, 0.99, longName}, Case{0.995, 0.6, longName}, Case{0.0, 1.0, "Ada"}}) {
        SCOPED_TRACE(one.name + " at " + std::to_string(one.x) + ", " + std::to_string(one.y));
        const Occupant occupant{.name = one.name, .avatar = "\U0001F642", .x = one.x, .y = one.y};
        const QPointF point = SceneGeometry::occupantPoint(occupant, scene.size());
        const AvatarView::Layout placed = AvatarView::layout(occupant, point, scene);
        EXPECT_TRUE(scene.contains(placed.label)) << "the label stays whole";
        const AvatarView::Layout free = AvatarView::layout(occupant, point, QRectF());
        EXPECT_EQ(placed.block, free.block) << "the avatar stands where the column centres it";
        EXPECT_EQ(placed.label.size(), free.label.size());
    }

    // Away from the edges, and outside the scene, the label is where the column puts it: under the block.
    for (const QPointF point : {QPointF(150, 100), QPointF(150, 260), QPointF(-40, 190)}) {
        const Occupant occupant{.name = longName, .avatar = "\U0001F642"};
        const AvatarView::Layout placed = AvatarView::layout(occupant, point, scene);
        EXPECT_DOUBLE_EQ(placed.label.top(), placed.block.bottom() + AvatarView::labelGap);
        EXPECT_DOUBLE_EQ(placed.label.center().x(), point.x());
        EXPECT_DOUBLE_EQ((placed.block | placed.label).center().y(), point.y());
    }

    // Drawn: the capsule's grey shows along the label's last rows, at the scene's bottom edge.
    JoinedRoom room(RoomInfo{.name = "Den", .scene = "lobby"}, {});
    room.occupants.emplace(longName, Occupant{.name = longName, .avatar = "\U0001F642", .x = 0.5, .y = 1.0});
    Scene lowest(room, "Grace");
    const QImage picture = lowest.drawn();
    const QRectF label = AvatarView::layout(room.occupants.at(longName), QPointF(150, 200), scene).label;
    const int row = static_cast<int>(2 * (label.bottom() - 2));
    ASSERT_LT(row, picture.height());
    int capsule = 0;
    for (int x = static_cast<int>(2 * label.left()) + 16; x < static_cast<int>(2 * label.right()) - 16; ++x) {
        const QColor pixel = picture.pixelColor(x, row);
        capsule += std::abs(pixel.lightness() - 115) < 20 ? 1 : 0;
    }
    EXPECT_GT(capsule, static_cast<int>(label.width())) << "most of the row is the capsule";

    // The lowest spots and the corners, light and dark, as the scene widget draws them.
    room.occupants.emplace("ada", Occupant{.name = "Ada", .avatar = "\U0001F60E", .x = 0.0, .y = 0.98});
    room.occupants.emplace(
        "grace_with_a_long_name",
        Occupant{.name = "Grace_with_a_long_name", .avatar = "\U0001F98A", .x = 1.0, .y = 0.55});
    const Look before = LookSource::shared().look();
    for (const bool dark : {false, true}) {
        Look look = before;
        look.isDark = dark;
        LookSource::shared().setLook(look);
        Scene low(room, "Ada");
        low.view.show();
        testing::saveScreenshots(low.view, dark ? QStringLiteral("room-scene-low-avatars-dark")
                                                : QStringLiteral("room-scene-low-avatars"));
    }
    LookSource::shared().setLook(before);
}

TEST(KeptScenePictures, WhatChangesShowsAtTheNextRedraw) {
    const Prop hat{.emoji = "\U0001F3A9", .x = 0, .y = -0.85};
    struct Case {
        const char* what;
        std::function<void(JoinedRoom&)> change;
        std::string me = "Grace";
    };
    const std::vector<Case> cases{
        {"a new prop", [&](JoinedRoom& room) { room.occupants.at("ada").props = std::vector<Prop>{hat}; }},
        {"a moved prop",
         [&](JoinedRoom& room) {
             Prop moved = hat;
             moved.x = 0.8;
             room.occupants.at("ada").props = std::vector<Prop>{moved};
         }},
        {"a covering prop",
         [&](JoinedRoom& room) {
             Prop cover = hat;
             cover.covers = true;
             room.occupants.at("ada").props = std::vector<Prop>{cover};
         }},
        {"another avatar", [](JoinedRoom& room) { room.occupants.at("ada").avatar = "\U0001F60E"; }},
        {"a renamed label", [](JoinedRoom& room) { room.occupants.at("ada").name = "ADA"; }},
        {"other words", [](JoinedRoom& room) { room.balloons.at("ada").text = "goodbye"; }},
        {"another kind of balloon",
         [](JoinedRoom& room) { room.balloons.at("ada").kind = Balloon::Kind::shout; }},
        {"the member's own glow", [](JoinedRoom&) {}, "Ada"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        JoinedRoom room = roomWithAda();
        Scene kept(room, "Grace");
        const QImage before = kept.drawn();
        EXPECT_EQ(kept.drawn(), before);
        one.change(room);
        kept.view.setRoom(room);
        kept.view.setMe(one.me);
        const QImage after = kept.drawn();
        EXPECT_NE(after, before);
        Scene fresh(room, one.me);
        EXPECT_EQ(after, fresh.drawn());
    }
}

// A long name's label shows its first characters: a change there shows at the next redraw, one past
// them, which the label doesn't show, leaves it as a fresh scene draws it.
TEST(KeptScenePictures, ALongNamesLabelRedrawsWhenWhatItShowsChanges) {
    const std::string middle(10'000, 'w');
    struct Case {
        const char* what;
        std::string renamed;
        bool shows;
    };
    const Case cases[] = {
        {"its first letters", "Ade" + middle + "Lovelace", true},
        {"its last letter", "Ada" + middle + "Lovelacf", false},
        {"its middle", "Ada" + std::string(5'000, 'w') + "v" + std::string(4'999, 'w') + "Lovelace", false},
        {"a place for a figure in it", "Ada%1" + middle + "Lovelace%9", true},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        JoinedRoom room = roomWithAda();
        room.occupants.at("ada").name = "Ada" + middle + "Lovelace";
        Scene kept(room, "Grace");
        const QImage before = kept.drawn();
        room.occupants.at("ada").name = one.renamed;
        kept.view.setRoom(room);
        const QImage after = kept.drawn();
        EXPECT_EQ(after != before, one.shows);
        Scene fresh(room, "Grace");
        EXPECT_EQ(after, fresh.drawn());
    }
}

// An avatar or a prop is one emoji: a server that sends 10,000 characters for one gets its first
// character drawn, and the scene's kept pictures stay the size of one, not of the whole text.
TEST(KeptScenePictures, ALongAvatarOrPropIsDrawnAndMeasuredAsItsFirstCharacter) {
    const std::string rest(10'000, 'w');
    const std::vector<std::string> firsts{"w", "\U0001F642", "\U0001F1EB\U0001F1F7",
                                          "\U0001F469\u200D\U0001F469\u200D\U0001F467",
                                          "e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"};
    const auto room = [](const std::string& emoji) {
        JoinedRoom made = roomWithAda();
        made.balloons.clear();
        Occupant& ada = made.occupants.at("ada");
        ada.avatar = emoji;
        ada.props = std::vector<Prop>{Prop{.emoji = emoji, .x = 0.9, .y = -0.85}};
        made.occupants.emplace("bob",
                               Occupant{.name = "Bob",
                                        .avatar = "\U0001F642",
                                        .x = 0.75,
                                        .y = 0.4,
                                        .props = std::vector<Prop>{Prop{.emoji = emoji, .covers = true}}});
        return made;
    };
    for (const std::string& first : firsts) {
        SCOPED_TRACE(first);
        const JoinedRoom shortRoom = room(first);
        const JoinedRoom longRoom = room(first + rest);
        const Occupant& ada = longRoom.occupants.at("ada");
        const QRectF scene(0, 0, 300, 200);
        EXPECT_EQ(AvatarView::layout(ada, QPointF(150, 100), scene).block,
                  AvatarView::layout(shortRoom.occupants.at("ada"), QPointF(150, 100), scene).block);
        EXPECT_EQ(PropImage::reach(ada.props->front(), SceneGeometry::propSide, QPointF()),
                  PropImage::reach(shortRoom.occupants.at("ada").props->front(), SceneGeometry::propSide,
                                   QPointF()));
        Scene longScene(longRoom, "Ada");
        Scene shortScene(shortRoom, "Ada");
        EXPECT_EQ(longScene.drawn(), shortScene.drawn());
    }
}

// The scene paints each person from a form made once as their record arrives: it draws what the
// record itself draws, for hostile texts as for plain ones.
TEST(KeptScenePictures, AnOccupantsDrawnFormPaintsAsTheirRecord) {
    const std::string rest(10'000, 'w');
    const std::vector<Occupant> people{
        Occupant{.name = "Ada", .avatar = "\U0001F642", .x = 0.5, .y = 0.5},
        Occupant{.name = "Ada" + rest + "Lovelace",
                 .avatar = "\U0001F642" + rest,
                 .x = 0.5,
                 .y = 0.5,
                 .props =
                     std::vector<Prop>{Prop{.emoji = "\U0001F3A9" + rest, .x = 0.9, .y = -0.85, .url = rest},
                                       Prop{.emoji = "\U0001F451",
                                            .media = rest,
                                            .url = "https://example.com/" + rest,
                                            .size = 1.5,
                                            .covers = true}}},
        Occupant{.name = "\u05E9\u05DC\u05D5\u05DD " + rest + "\u202E\n%1",
                 .avatar = "e\u0301\u0301" + rest,
                 .x = 0.2,
                 .y = 0.9},
    };
    PictureRequests requests(RemoteImages::shared());
    PropPictures pictures(RemoteImages::shared(), requests);
    const QRectF scene(0, 0, 300, 200);
    const auto painted = [&](const Occupant& occupant) {
        QImage image(QSize(600, 400), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        QPainter painter(&image);
        AvatarView::paint(painter, occupant, false, QPointF(150, 100), scene, pictures, Qt::yellow);
        return image;
    };
    for (const Occupant& person : people) {
        SCOPED_TRACE(OutsideText::bytes(person.name).substr(0, 12));
        const Occupant drawn = AvatarView::drawnForm(person, pictures);
        EXPECT_LT(drawn.name.size() + drawn.avatar.size(), 1'000U);
        EXPECT_EQ(painted(drawn), painted(person));
    }
}

// The picture is drawn with its fraction of a pixel: a scene moved by a quarter point shows what a
// fresh scene there shows.
TEST(KeptScenePictures, AnAvatarGlidingOffWholePixelsIsDrawnWhereItStands) {
    JoinedRoom room = roomWithAda();
    Scene kept(room, "Ada");
    kept.drawn();
    room.occupants.at("ada").x += 0.25 / 300;
    Scene there(room, "Ada");
    kept.view.setRoom(room);
    QTest::qWait(static_cast<int>(SceneView::moveSeconds * 1000) + 100);
    EXPECT_EQ(kept.drawn(), there.drawn());
}

TEST(KeptScenePictures, APropsPictureReplacesItsEmojiWhenItArrives) {
    testing::DeferredDeletes deferredDeletes;
    std::unique_ptr<testing::TestWebServer> web = testing::trustedWebServer();
    web->answer("/hat.png", WebAnswer{.body = testing::pngOf(32, 32, Qt::red)});
    RemoteImages own;
    own.setOwnServer("127.0.0.1");
    JoinedRoom room = roomWithAda();
    room.balloons.clear();
    room.occupants.at("ada").props =
        std::vector<Prop>{Prop{.emoji = "\U0001F3A9",
                               .x = 0,
                               .y = -0.85,
                               .media = "m1",
                               .url = web->url("/hat.png").toString().toStdString()}};
    Scene kept(room, "Grace", own);
    const QImage waiting = kept.drawn();
    // Above the avatar, where the hat's square stands.
    const QPoint hat = (kept.view.drawnPoint("Ada") + QPointF(0, -31)).toPoint() * 2;
    EXPECT_NE(waiting.pixelColor(hat), QColor(Qt::red));
    ASSERT_TRUE(eventually([&] { return kept.drawn().pixelColor(hat) == QColor(Qt::red); }));
    Scene fresh(room, "Grace", own);
    EXPECT_EQ(kept.drawn(), fresh.drawn());
}

} // namespace
} // namespace velmorin
