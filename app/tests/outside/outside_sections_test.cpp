// The outside accounts' blocks at the end of the buddy list, on real stores signed on to the loopback
// OSCAR server: the state line of an account that is not online, "Add a Buddy…" for one without groups,
// and a problem line that a click clears.
#include "app/buddylist/buddy_list_model.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/frame/window_registry.hpp"
#include "app/outside/add_network_buddy_sheet.hpp"
#include "app/outside/network_block_view.hpp"
#include "app/outside/network_status_row.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/outside/outside_test_support.hpp"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;

class OutsideSections : public testing::OutsideWindowFixture {
protected:
    void SetUp() override {
        OutsideWindowFixture::SetUp();
        oscar.addAccount("Cat Newcomer", "cat-pass", {});
        ann = member("Ann Example", "ann-pass");
        // Two more accounts in Ann's store: one with an empty buddy list, one that never signs on.
        cat = NetworkAccount::make("Cat Newcomer");
        cat.host = "127.0.0.1";
        cat.port = oscar.port();
        ann->networks->save(cat, "cat-pass");
        idle = NetworkAccount::make("Idle Inthe Longestnamethatwillnotfitinthelistatall");
        idle.host = "aim.example.net";
        ann->networks->save(idle, std::nullopt);
        client = makeClient();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
        list = std::make_unique<BuddyListWindow>(SessionModels::buddyListWindow(*client), *ann->networks,
                                                 *defaults, *windows);
        list->resize(300, 520);
        list->show();
    }

    void TearDown() override {
        list.reset();
        windows.reset();
        client.reset();
        ann.reset();
    }

    NetworkConnection& connection(const NetworkAccount& account) const {
        return *ann->networks->connection(QUuid::fromString(QString::fromStdString(account.id)));
    }
    // The blocks' keys and texts, in the list's order.
    std::vector<std::pair<std::string, std::string>> blocks() const {
        std::vector<std::pair<std::string, std::string>> made;
        BuddyListModel& model = list->model();
        for (int i = 0; i < model.rowCount(); ++i) {
            if (const ListSection* section = model.section(model.index(i, 0)); section->block) {
                made.emplace_back(section->key, section->block->text);
            }
        }
        return made;
    }
    NetworkBlockView* view(const NetworkAccount& account) const {
        BuddyListModel& model = list->model();
        auto* tree = list->findChild<QTreeView*>("buddyTree");
        for (int i = 0; i < model.rowCount(); ++i) {
            const ListSection* section = model.section(model.index(i, 0));
            if (section->block && section->block->connection == &connection(account)) {
                return qobject_cast<NetworkBlockView*>(tree->indexWidget(model.index(i, 0)));
            }
        }
        return nullptr;
    }
    static std::string key(const char* kind, const NetworkAccount& account) {
        return std::string(1, '\0') + "network:" + kind + ":" +
               QString::fromStdString(account.id).toUpper().toStdString();
    }

    std::unique_ptr<testing::OutsideMember> ann;
    NetworkAccount cat;
    NetworkAccount idle;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<WindowRegistry> windows;
    std::unique_ptr<BuddyListWindow> list;
};

TEST_F(OutsideSections, EachAccountThatIsNotPlainlyOnlineClosesTheList) {
    // Nothing signed on: three state lines, in the order of the accounts.
    ASSERT_TRUE(eventually([&] { return blocks().size() == 3; }));
    EXPECT_EQ(blocks()[0], std::make_pair(key("state", ann->account), std::string("Ann Example")));
    EXPECT_EQ(blocks()[2].first, key("state", idle));
    NetworkBlockView* signedOff = view(idle);
    ASSERT_NE(signedOff, nullptr);
    EXPECT_EQ(signedOff->findChild<NetworkStatusRow*>()->text(), "Signed off");
    const std::vector<MenuItem> offMenu = signedOff->headerMenu();
    ASSERT_EQ(offMenu.size(), 1u);
    EXPECT_EQ(offMenu[0].title.sent(), "Sign On " + idle.screenName);

    // Ann signs on with groups and shows nothing of her own; Cat, with none, offers "Add a Buddy…".
    ASSERT_TRUE(ann->signOn());
    ann->networks->signOn(QUuid::fromString(QString::fromStdString(cat.id)));
    ASSERT_TRUE(eventually([&] { return connection(cat).isOnline() && !ann->connection().groups().empty(); },
                           10'000));
    ASSERT_TRUE(
        eventually([&] { return blocks().size() == 2 && blocks()[0].first == key("addBuddy", cat); }));
    EXPECT_EQ(blocks()[0].second, "Cat Newcomer");
    EXPECT_EQ(blocks()[1].first, key("state", idle));
    NetworkBlockView* adding = view(cat);
    ASSERT_NE(adding, nullptr);
    std::vector<std::string> titles;
    for (const MenuItem& item : adding->headerMenu()) {
        titles.push_back(item.title.sent());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Add Buddy on 127.0.0.1…", "", "Sign Off Cat Newcomer"}));
    testing::saveScreenshots(*list, "outside-buddy-list-sections");

    child<QPushButton>(*adding, "addABuddy")->click();
    EXPECT_TRUE(
        eventually([&] { return qobject_cast<AddNetworkBuddySheet*>(list->sheet()) != nullptr; }, 5000));
    if (auto* sheet = qobject_cast<QDialog*>(list->sheet())) {
        sheet->reject();
    }
}

TEST_F(OutsideSections, AProblemLineGoesOnAClickAndTheOfflineSectionStaysAboveTheBlocks) {
    ASSERT_TRUE(ann->signOn());
    ASSERT_TRUE(ann->waitFor([](NetworkConnection& c) { return !c.groups().empty(); }));
    // Hostile text from the network stays plain.
    ann->connection().showProblem("<b>The buddy list</b> is <img src=x> too large to change.");
    ASSERT_TRUE(
        eventually([&] { return !blocks().empty() && blocks()[0].first == key("problem", ann->account); }));
    NetworkBlockView* problem = view(ann->account);
    ASSERT_NE(problem, nullptr);
    auto* label = child<QLabel>(*problem, "networkProblem");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Bob is offline, so the offline section holds him, and it comes before every block.
    BuddyListModel& model = list->model();
    int offline = -1;
    int firstBlock = -1;
    for (int i = 0; i < model.rowCount(); ++i) {
        const ListSection* section = model.section(model.index(i, 0));
        if (section->key == BuddySections::offlineKey) {
            offline = i;
        } else if (section->block && firstBlock < 0) {
            firstBlock = i;
        }
    }
    EXPECT_GE(offline, 0);
    EXPECT_LT(offline, firstBlock);
    testing::saveScreenshots(*list, "outside-buddy-list-problem");

    QTest::mouseClick(problem, Qt::LeftButton);
    EXPECT_FALSE(ann->connection().problem().has_value());
    EXPECT_TRUE(eventually([&] { return view(ann->account) == nullptr; }));
    // The click was the block's: no section was collapsed under it.
    EXPECT_EQ(defaults->string(BuddyListWindow::collapsedGroupsKey).value_or(""), "");
}

} // namespace
} // namespace velmorin
