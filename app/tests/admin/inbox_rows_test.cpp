// The operators' Inbox keeps its rows by conversation: a new answer moves, adds, drops or rebuilds only the
// rows whose conversations changed, and the member's selection and place in the list stay where they were.
#include "app/admin/admin_inbox_pane.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QSignalSpy>

#include <string>
#include <vector>

namespace velmorin {
namespace {

class InboxRowsTest : public testing::SessionFixture {};

HostConversation talk(const std::string& name, int64_t number, int64_t last = 1) {
    return HostConversation{
        .name = name,
        .number = number,
        .avatar = name.substr(0, 1),
        .last = HostMessage{.id = last, .fromMember = true, .text = "help?", .at = 1'000 * last}};
}

struct Counted {
    explicit Counted(const QAbstractItemModel& model)
        : inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved), reset(&model, &QAbstractItemModel::modelReset) {}
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy reset;
};

TEST_F(InboxRowsTest, AReloadTouchesOnlyTheRowsWhoseConversationChanged) {
    const std::unique_ptr<ChatClient> client = makeClient();
    AdminInboxPane pane({.operators = client->operators(), .signedOn = [] { return false; }});
    std::vector<HostConversation> conversations;
    for (int n = 0; n < 200; ++n) {
        conversations.push_back(talk("Member " + std::to_string(n), n + 1));
    }
    pane.preview(conversations);
    QListWidget& list = pane.list();
    ASSERT_EQ(list.count(), 200);
    list.setCurrentRow(120);
    QListWidgetItem* chosen = list.item(120);
    QWidget* untouched = list.itemWidget(list.item(50));

    // The same answer again changes nothing on screen.
    {
        const Counted counted(*list.model());
        pane.preview(conversations);
        EXPECT_EQ(counted.inserted.count() + counted.removed.count() + counted.reset.count(), 0);
        EXPECT_EQ(list.itemWidget(list.item(50)), untouched);
    }

    // Member 10 wrote again and leads the list; member 3's talk is gone; a new member wrote.
    std::vector<HostConversation> next = conversations;
    next.erase(next.begin() + 10);
    next.insert(next.begin(), talk("Member 10", 11, 2));
    next.erase(next.begin() + 4);
    next.insert(next.begin() + 1, talk("Newcomer", 500, 3));
    const Counted counted(*list.model());
    pane.preview(next);
    EXPECT_EQ(counted.reset.count(), 0);
    // One row left, one moved (out and in), one came.
    EXPECT_EQ(counted.removed.count(), 2);
    EXPECT_EQ(counted.inserted.count(), 2);
    ASSERT_EQ(list.count(), 200);
    for (int row : {0, 1, 2, 199}) {
        EXPECT_NE(list.itemWidget(list.item(row)), nullptr) << row;
    }
    EXPECT_EQ(list.currentItem(), chosen);
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.itemWidget(list.item(50)), untouched);
    EXPECT_EQ(pane.conversations()[1].number, 500);
}

TEST_F(InboxRowsTest, AMovedRowKeepsTheSelectionAndAnEmptyAnswerEmptiesTheList) {
    const std::unique_ptr<ChatClient> client = makeClient();
    AdminInboxPane pane({.operators = client->operators(), .signedOn = [] { return false; }});
    pane.preview({talk("Ann", 1), talk("Bob", 2), talk("Cy", 3)});
    QListWidget& list = pane.list();
    list.setCurrentRow(2);
    QListWidgetItem* cy = list.item(2);
    pane.preview({talk("Cy", 3, 5), talk("Ann", 1), talk("Bob", 2)});
    EXPECT_EQ(list.item(0), cy);
    EXPECT_EQ(list.currentItem(), cy);
    EXPECT_TRUE(cy->isSelected());
    pane.preview({});
    EXPECT_EQ(list.count(), 0);
}

} // namespace
} // namespace velmorin
