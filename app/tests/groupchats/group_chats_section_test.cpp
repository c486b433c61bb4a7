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
    const auto rows = [&] {
        std::vector<std::pair<QString, QWidget*>> found;
        auto* layout = qobject_cast<QVBoxLayout*>(section.content().layout());
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* row = layout->itemAt(i)->widget(); row != nullptr && row->objectName() == "chatRow") {
                found.emplace_back(row->property("chatID").toString(), row);
            }
        }
        return found;
    };
    const auto before = rows();
    ASSERT_EQ(before.size(), 3U);
    EXPECT_EQ(before[0].first, "gc-2") << "newest first";

    ada->handle(server::GroupChatState{.chat = chat(0, 40)});
    const auto after = rows();
    ASSERT_EQ(after.size(), 3U);
    EXPECT_EQ(after[0].first, "gc-0");
    EXPECT_NE(after[0].second, before[2].second) << "the moved chat is drawn anew";
    EXPECT_EQ(after[1].second, before[0].second);
    EXPECT_EQ(after[2].second, before[1].second);
}

} // namespace
} // namespace velmorin
