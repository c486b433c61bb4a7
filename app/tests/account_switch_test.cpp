// The buddy list after the member signs off one account and on to another in the same window: its rows
// measure as they do for a list that starts with the second account.
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/buddylist/buddy_sections.hpp"
#include "app/frame/window_registry.hpp"
#include "app/shell/main_window.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "testing/demo/demo_world.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;

class AccountSwitch : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        defaults->set("server", "127.0.0.1:" + std::to_string(world.server().port()));
        defaults->set("encrypted", true);
        client = makeClient();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
        window = windows->open("main");
        main = window->findChild<MainWindow*>();
    }

    void TearDown() override {
        windows.reset();
        client.reset();
    }

    // Signs on through the form as a member types it, trusting the server's certificate the first time.
    void signOnAs(const std::string& name, const std::string& password) {
        QWidget* form = nullptr;
        ASSERT_TRUE(eventually([&] { return (form = main->findChild<QWidget*>("signOnForm")) != nullptr && form->isVisible(); }));
        for (const auto& [field, text] : {std::pair{"name", name}, std::pair{"password", password}}) {
            auto* edit = child<QLineEdit>(*form, field);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(text));
        }
        child<QPushButton>(*form, "submit")->click();
        ASSERT_TRUE(eventually([&] {
            if (QDialog* sheet = main->sheet(); sheet != nullptr && sheet->objectName() == "trustSheet" && sheet->isVisible()) {
                child<QPushButton>(*sheet, "trust")->click();
            }
            return list() != nullptr && client->state() == ChatClient::State::signedOn;
        }, 10'000));
    }

    BuddyListWindow* list() const { return main->findChild<BuddyListWindow*>(); }

    // The group chats' row as the list lays it out, and the height its section needs at the list's width.
    std::pair<int, int> groupChatsRow() const {
        auto* tree = child<QTreeView>(*list(), "buddyTree");
        const QModelIndex index = list()->model().sectionIndex(BuddySections::groupChatsKey);
        QWidget* section = tree->indexWidget(index);
        if (section == nullptr) {
            return {-1, 0};
        }
        return {tree->visualRect(index).height(), section->heightForWidth(tree->viewport()->width())};
    }

    testing::DemoWorld world{testing::DemoWorld::options()};
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<WindowRegistry> windows;
    QWidget* window = nullptr;
    MainWindow* main = nullptr;
};

// Signed on as the operator, whose list is empty but for the group chats' hint over two lines, then
// signed off and on as the demo member, whose list has buddies and, in time, an invitation: the group
// chats' row stays as tall as its section is at the list's width, as the list is built, as it changes
// and as the member widens the window (the hint on one line) and narrows it again.
TEST_F(AccountSwitch, TheGroupChatsRowMeasuresAsItsSectionAfterASwitchAtEveryWidth) {
    ASSERT_NO_FATAL_FAILURE(signOnAs(testing::DemoWorld::operatorName, world.operatorPassword()));
    // Once what changed is laid out: a few turns of the event loop, not a wait for something else to
    // measure the row again.
    const auto fits = [&](const char* when) {
        QTest::qWait(100);
        const auto [row, needed] = groupChatsRow();
        EXPECT_GT(row, 0) << when;
        EXPECT_EQ(row, needed) << when;
    };
    fits("the operator's list");
    testing::saveScreenshots(*window, "account-switch-operator");

    child<QToolButton>(*list(), "signOff")->click();
    ASSERT_NO_FATAL_FAILURE(signOnAs(testing::DemoWorld::memberName, testing::DemoWorld::memberPassword));
    fits("the demo member's list");
    for (const int width : {440, 240, 280}) {
        window->resize(width, window->height());
        fits(qPrintable(QStringLiteral("%1 px wide").arg(width)));
    }
    ASSERT_TRUE(eventually([&] { return !client->groupChats().groupChatInvites().empty(); }, 15'000));
    fits("with the invitation");
    testing::saveScreenshots(*window, "account-switch-demo-invited");
}

} // namespace
} // namespace velmorin
