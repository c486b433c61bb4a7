// The windows a newcomer meets in the demo world, signed on to it for real: the buddy list with the
// residents, the lobby with the residents in it, the group chat Ada starts, and the operators' panel with
// each of its panes, each drawn at 1× and 2× (demo-*.png).
#include "app/frame/window_registry.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "protocol/wire/server_message.hpp"
#include "testing/demo/demo_world.hpp"

#include <QListWidget>

namespace velmorin {
namespace {

using testing::eventually;

class DemoWorldWindows : public testing::SessionFixture {
protected:
    std::unique_ptr<ChatClient> signedOn(const std::string& name, const std::string& password) {
        auto client = makeClient();
        client->signOn({.host = "127.0.0.1",
                        .port = world.server().port(),
                        .name = name,
                        .password = password,
                        .encrypted = true});
        EXPECT_TRUE(eventually([&] {
            return client->trustPrompt().has_value() || client->state() == ChatClient::State::signedOn;
        }));
        if (client->trustPrompt()) {
            client->trustPrompt()->answer(true);
        }
        EXPECT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        return client;
    }

    testing::DemoWorld world{testing::DemoWorld::options(), 500};
};

TEST_F(DemoWorldWindows, TheBuddyListARoomAGroupChatAndTheOperatorsPanel) {
    auto demo = signedOn("demo", "demo");
    WindowRegistry windows(*demo, *defaults);
    QWidget* main = windows.open("main");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(eventually([&] { return demo->buddyList().buddies().size() >= 5; }));
    testing::saveScreenshots(*main, QStringLiteral("demo-buddy-list"));

    demo->rooms().join("The Lobby");
    ASSERT_TRUE(eventually([&] { return !demo->rooms().rooms().empty(); }));
    const std::string lobby = demo->rooms().rooms().begin()->first;
    QWidget* room = windows.open("room", lobby);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(eventually([&] { return !demo->rooms().rooms().at(lobby).log.empty(); }, 10'000));
    testing::saveScreenshots(*room, QStringLiteral("demo-room"));

    ASSERT_TRUE(eventually([&] { return !demo->groupChats().groupChatInvites().empty(); }, 15'000));
    const std::string chat = demo->groupChats().groupChatInvites().front().chat.id;
    demo->groupChats().answerGroupChatInvite(chat, true);
    ASSERT_TRUE(eventually([&] { return demo->groupChats().groupChats().contains(chat); }));
    QWidget* group = windows.open("groupchat", chat);
    ASSERT_NE(group, nullptr);
    testing::saveScreenshots(*group, QStringLiteral("demo-group-chat"));

    auto desk = signedOn(testing::DemoWorld::operatorName, world.operatorPassword());
    ASSERT_TRUE(eventually([&] { return desk->operators().isOperator(); }));
    WindowRegistry deskWindows(*desk, *defaults);
    QWidget* admin = deskWindows.open("admin");
    ASSERT_NE(admin, nullptr);
    QTest::qWait(1'000);
    testing::saveScreenshots(*admin, QStringLiteral("demo-operators-panel"));
    // Every pane, picked in the sidebar as the operator picks it, shows the demo's data.
    auto* sidebar = admin->findChild<QListWidget*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    for (int row = 1; row < sidebar->count(); ++row) {
        const QRect spot = sidebar->visualItemRect(sidebar->item(row));
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, spot.center());
        QTest::qWait(700);
        const QString name = sidebar->item(row)->text().toLower().replace(u' ', u'-');
        testing::saveScreenshots(*admin, QStringLiteral("demo-operators-") + name);
    }
}

} // namespace
} // namespace velmorin
