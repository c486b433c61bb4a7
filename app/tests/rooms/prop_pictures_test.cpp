// A worn prop's picture is fetched only from the member's own server: the test web server sees no
// request while the scene belongs to a session on another server, and one once it is the server's.
#include "app/rooms/scene_view.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/picture_test_support.hpp"
#include "app/widgets/pictures/picture_requests.hpp"

#include <QPainter>

namespace velmorin {
namespace {

using testing::eventually;
using testing::WebAnswer;

TEST(PropPictures, OnlyTheOwnServersPicturesAreFetched) {
    testing::DeferredDeletes deferredDeletes;
    std::unique_ptr<testing::TestWebServer> web = testing::trustedWebServer();
    web->answer("/hat.png", WebAnswer{.body = testing::pngOf(32, 32, Qt::red)});
    ManualTimers timers;
    JoinedRoom room(RoomInfo{.name = "Den", .scene = "lobby"}, {});
    Occupant sam{.name = "Sam", .avatar = "\U0001F642", .x = 0.5, .y = 0.5};
    sam.props = std::vector<Prop>{Prop{.emoji = "\U0001F3A9",
                                       .x = 0,
                                       .y = -0.85,
                                       .media = "m1",
                                       .url = web->url("/hat.png").toString().toStdString()}};
    room.occupants.emplace("sam", sam);
    const auto paintOnce = [&](RemoteImages& cache) {
        SceneView scene(
            room, "Ada",
            SceneView::Clock{.timers = timers, .now = [] { return std::chrono::system_clock::now(); }}, {},
            nullptr, cache);
        scene.resize(400, 300);
        QImage image(scene.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        scene.paintScene(painter);
    };

    RemoteImages elsewhere;
    elsewhere.setOwnServer("chat.example.org");
    paintOnce(elsewhere);
    QTest::qWait(300);
    EXPECT_EQ(web->requests("/hat.png"), 0);

    RemoteImages own;
    own.setOwnServer("127.0.0.1");
    paintOnce(own);
    ASSERT_TRUE(eventually([&] { return web->requests("/hat.png") == 1; }));
}

// A prop's picture address reads the same however often the scene asks for it, long or short, and
// after more addresses than the scene keeps parsed.
TEST(PropPictures, AnAddressReadsTheSameEachTimeItIsAskedFor) {
    RemoteImages cache;
    PictureRequests requests(cache);
    PropPictures pictures(cache, requests);
    const std::string longPath(10'000, 'w');
    struct Case {
        std::optional<std::string> url;
        std::optional<std::string> address;
    };
    std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {"https://chat.example.org/hat.png", "https://chat.example.org/hat.png"},
        {"https://chat.example.org/" + longPath, "https://chat.example.org/" + longPath},
        {"hat.png", std::nullopt},
        {"", std::nullopt},
        {"https://chat.example.org/a b", std::nullopt},
    };
    for (int n = 0; n < 300; ++n) {
        const std::string url = "https://chat.example.org/" + std::to_string(n);
        cases.push_back({url, url});
    }
    for (int round = 0; round < 2; ++round) {
        for (const Case& one : cases) {
            SCOPED_TRACE(one.url.value_or("no address").substr(0, 40));
            const std::optional<QUrl> address = pictures.address(Prop{.emoji = "\U0001F3A9", .url = one.url});
            EXPECT_EQ(address.has_value(), one.address.has_value());
            if (address && one.address) {
                EXPECT_EQ(address->toString().toStdString(), *one.address);
            }
        }
    }
}

} // namespace
} // namespace velmorin
