/*
 * Sets up the world the room window tests share and the helpers they drive it with. The server
 * gets its rooms first, then the base fixture runs, and the window registry is built last from
 * Ada's session and defaults. Helpers act through that session or through real clicks, then wait
 * with `eventually` for the server's answer to show.
 */
#pragma once
// Ada and Grace signed on to the loopback server, whose directory holds the Den (with a door to the
// Garden), the Garden and Grace's Attic; Ada opens room windows as a member does.
#include "app/frame/window_registry.hpp"
#include "app/rooms/room_window.hpp"
#include "app/rooms/scene_geometry.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QPointer>
#include <QStackedWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace velmorin::testing {

class RoomWindowsTest : public testing::TwoMembersTest {
protected:
    void SetUp() override {
        server.addRoom("Den", "Games", "Board games").info.doors = std::vector<Door>{
            Door{.id = "door7", .x = 0.8, .y = 0.2, .width = 0.15, .height = 0.4, .target = "Garden"}};
        server.addRoom("Garden", "Music", "Outside");
        server.addRoom("Attic", "Member Rooms").info.owner = "Grace";
        // The Attic's category, Member Rooms, is not among these; the directory is still expected
        // to list it after them, three in all.
        server.setTopicCategories({"Games", "Music"});
        TwoMembersTest::SetUp();
        windows = std::make_unique<WindowRegistry>(*ada, *ada.defaults);
        now = std::chrono::system_clock::now();
    }

    void TearDown() override {
        // The registry was built on Ada's session and defaults, so it goes before the base fixture
        // takes those down.
        windows.reset();
        TwoMembersTest::TearDown();
    }

    RoomWindow::Models models(Member& member) {
        return {.rooms = member->rooms(),
                .buddyList = member->buddyList(),
                .account = member->account(),
                .operators = member->operators(),
                .uploads = member->uploads(),
                .connection = member->connectionStatus(),
                .clock = SceneView::Clock{.timers = member.timers, .now = [this] { return now; }},
                .server = SessionModels::server(*member)};
    }

    // Ada's window for a room she has entered.
    std::unique_ptr<RoomWindow> enter(const std::string& name) {
        // The window is built directly, not through `windows->open`, so the caller owns it. Its
        // key is the lowercased name: "Den" is looked up as "den".
        ada->rooms().join(name);
        auto window =
            std::make_unique<RoomWindow>(models(ada), *ada.defaults, *windows, unicode::lowercased(name));
        window->resize(860, 640);
        window->show();
        EXPECT_TRUE(eventually([&] { return ada->rooms().rooms().contains(unicode::lowercased(name)); }));
        return window;
    }

    static QString page(const RoomWindow& window) {
        return window.findChild<QStackedWidget*>()->currentWidget()->objectName();
    }

    template <class T> std::vector<T> sentByAda() const {
        std::vector<T> found;
        for (const auto& entry : server.received()) {
            // Connection 1 is Ada's first; what she sends after signing on again travels on
            // another and is not counted.
            if (const T* message = std::get_if<T>(&entry.message);
                message != nullptr && entry.connection == 1) {
                found.push_back(*message);
            }
        }
        return found;
    }

    // Ada in the den's window clicks its door: the garden's window opens and the den's closes.
    void walkFromTheDenToTheGarden() {
        QWidget* host = windows->open("room", "den");
        ada->rooms().join("Den");
        auto* den = host->findChild<RoomWindow*>();
        ASSERT_TRUE(eventually([&] { return page(*den) == "roomPage"; }));
        // Closing may delete the host, so the last wait accepts either a null pointer or a hidden
        // widget.
        QPointer<QWidget> watched = host;
        SceneView& scene = den->scene();
        // The door is placed for the scene's present size, so the click lands on it whatever the
        // layout gave.
        const QRectF door =
            SceneGeometry::doorRect(ada->rooms().rooms().at("den").info.doors->front(), scene.size());
        QTest::mouseClick(&scene, Qt::LeftButton, {}, door.center().toPoint());
        ASSERT_TRUE(eventually([&] { return windows->find("room", "garden") != nullptr; }));
        ASSERT_TRUE(eventually([&] { return watched.isNull() || !watched->isVisible(); }));
    }

    std::unique_ptr<WindowRegistry> windows;
    // Stands still until a test moves it: 7900 ms and then 100 ms more make a balloon 8 s old, but
    // it comes down only when `ada.timers` next ticks.
    Date now;
};

} // namespace velmorin::testing
