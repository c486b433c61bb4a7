// The buddy list's group chats section keeps the rows of chats that did not change when another one
// moves, so a busy chat among many does not draw every row again.
#include "app/groupchats/group_chats_section.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QVBoxLayout>

namespace velmorin {
namespace {

GroupChat chat(int n, int64_t lastAt) {
    return {.id = "gc-" + std::to_string(n),
            .name = "Chat " + std::to_string(n),
            .members = {{.name = "Ada", .number = 1, .avatar = "🦊", .online = true}},
            .lastAt = lastAt};
}

TEST(GroupChatsSectionRows, AMovedChatIsRedrawnAndTheOthersKeepTheirRows) {
    testing::Member ada;
    ada->handle(server::GroupChats{.list = {chat(0, 10), chat(1, 20), chat(2, 30)}});
    GroupChatsSection section(ada->groupChats(), ada->buddyList(), *ada.defaults,
                              {.openChat = [](const std::string&) {}, .showNewChat = [] {}, .supported = [] { return true; }});
    struct Row {
        QString id;
        QWidget* widget;
        QLayoutItem* item; // kept with the row, so its measured height is too
    };
    const auto rows = [&] {
        std::vector<Row> found;
        auto* layout = qobject_cast<QVBoxLayout*>(section.content().layout());
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* row = layout->itemAt(i)->widget(); row != nullptr && row->objectName() == "chatRow") {
                found.push_back({row->property("chatID").toString(), row, layout->itemAt(i)});
            }
        }
        return found;
    };
    const auto before = rows();
    ASSERT_EQ(before.size(), 3U);
    EXPECT_EQ(before[0].id, "gc-2") << "newest first";

    ada->handle(server::GroupChatState{.chat = chat(0, 40)});
    const auto after = rows();
    ASSERT_EQ(after.size(), 3U);
    EXPECT_EQ(after[0].id, "gc-0");
    EXPECT_NE(after[0].widget, before[2].widget) << "the moved chat is drawn anew";
    for (std::size_t i : {1U, 2U}) {
        EXPECT_EQ(after[i].widget, before[i - 1].widget);
        EXPECT_EQ(after[i].item, before[i - 1].item);
    }

    // A chat that sinks without changing its row moves down as it is; the one left there goes.
    ada->handle(server::GroupChatState{.chat = chat(1, 50)});
    ada->handle(server::GroupChatState{.chat = chat(2, 60)});
    const auto sunk = rows();
    ASSERT_EQ(sunk.size(), 3U);
    EXPECT_EQ(sunk[0].id, "gc-2");
    EXPECT_EQ(sunk[1].id, "gc-1");
    EXPECT_EQ(sunk[2].id, "gc-0");
    EXPECT_EQ(sunk[2].item, after[0].item);
    EXPECT_EQ(section.content().layout()->count(), 3);
}

} // namespace
} // namespace velmorin
