// The IM windows saved at the last run come back after signing on, under a real window manager, and
// the keys stay with a window the member has, in sight: the buddy list they signed on in, in front of
// the windows restored beside it, which come up without taking the keys, its list taking the arrows.
#include "app/buddylist/buddy_list_window.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"
#include "clientkit/session/models/conversations.hpp"

#include <QLineEdit>
#include <QTreeView>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

namespace velmorin {
namespace {

using testing::eventually;
using testing::hasKeys;
using testing::pressWhereFocused;
using testing::settle;
using testing::typeWhereFocused;

using UnderWindowManagerRestored = testing::UnderWindowManager;

TEST_F(UnderWindowManagerRestored, FifteenRestoredIMWindowsLeaveTheKeysWithTheBuddyList) {
    std::vector<std::string> saved;
    for (int each = 0; each < 15; ++each) {
        const std::string name = "friend" + std::to_string(each);
        server.addAccount(name, "secret");
        saved.push_back(name);
    }
    server.addAccount("Hedy", "lamarr").buddies = {"Ada"};
    // The program started again after it was killed: its saved windows, a new session and a new main
    // window, whose sign-on form has the keys.
    testing::Member restarted;
    restarted.defaults->set("openIMs",
                            std::map<std::string, std::vector<std::string>>{{"hedy@127.0.0.1", saved}});
    WindowRegistry again(*restarted, *restarted.defaults);
    QWidget* list = again.open("main");
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    auto* password = list->findChild<QLineEdit*>("password");
    ASSERT_NE(password, nullptr);
    signOn(restarted, "Hedy", "lamarr");
    ASSERT_TRUE(eventually([&] {
        auto* buddies = list->findChild<BuddyListWindow*>();
        return buddies != nullptr && buddies->model().rowIndex("ada").isValid();
    }));
    ASSERT_TRUE(eventually([&] {
        return std::all_of(saved.begin(), saved.end(),
                           [&](const std::string& name) { return testing::shown(again.find("im", name)); });
    }));
    settle();
    ASSERT_NE(QGuiApplication::focusWindow(), nullptr) << "no window has the keys";
    EXPECT_TRUE(hasKeys(list));
    // In sight, too: a window the keys are in under fifteen others is a keyboard that does nothing.
    for (const std::string& name : saved) {
        EXPECT_TRUE(testing::stackedAbove(list, again.find("im", name))) << "the list is under " << name;
        EXPECT_FALSE(again.find("im", name)->isActiveWindow());
    }
    QTreeView& tree = list->findChild<BuddyListWindow*>()->tree();
    EXPECT_TRUE(tree.hasFocus());
    // The keys work the list: the first arrow chooses Ada, Return opens her window with its field.
    if (tree.currentIndex().data().toString() != "Ada") {
        pressWhereFocused(Qt::Key_Down);
    }
    EXPECT_EQ(tree.currentIndex().data().toString(), "Ada");
    pressWhereFocused(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return hasKeys(again.find("im", "ada")); }));
    typeWhereFocused("back");
    EXPECT_EQ(testing::draftOf(again.find("im", "ada")), "back");
}

} // namespace
} // namespace velmorin
