// Two members on the loopback server: what one of them sends — a group chat's name and its messages,
// an instant message, an away message and a status — shows in the other's buddy list, invitation,
// group chat and IM windows as it came: nothing takes it for markup or a mnemonic, and each selectable
// label copies it back exactly.
#include "app/frame/window_registry.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/group_chats.hpp"

#include <set>

namespace velmorin {
namespace {

using testing::TwoMembersTest;

const std::string hostileTexts[] = {
    "<h1 style=\"color:red\">Ada & Bo</h1><img src=x width=900><a href=\"https://evil.example\">Click "
    "here</a>",
    testing::longAddress(),
};

std::vector<std::string> faultKinds() {
    const std::vector<std::string> faults = testing::faultsOnScreen();
    const std::set<std::string> kinds(faults.begin(), faults.end());
    return {kinds.begin(), kinds.end()};
}

class OutsideTextGroupChatTest : public TwoMembersTest {};

TEST_F(OutsideTextGroupChatTest, WhatAnotherMemberSendsShowsAsItCame) {
    ASSERT_TRUE(testing::eventually([&] { return ada->buddyList().buddies().contains("grace"); }));
    for (const std::string& text : hostileTexts) {
        SCOPED_TRACE(text);
        WindowRegistry windows(*ada, *ada.defaults);
        ASSERT_NE(windows.open("main"), nullptr);
        grace->account().setCustomStatus(CustomStatus{.text = text});
        grace->account().setAway(text);
        grace->conversations().sendIM("Ada", text, {});
        grace->groupChats().createGroupChat(text, {"Ada"});
        ASSERT_TRUE(testing::eventually([&] { return !ada->groupChats().groupChatInvites().empty(); }));
        ASSERT_TRUE(
            testing::eventually([&] { return ada->conversations().conversations().contains("grace"); }));
        QTest::qWait(100);
        EXPECT_TRUE(testing::onScreen(text)) << "the invitation and the buddy's status show it";
        EXPECT_TRUE(faultKinds().empty()) << "invited: " << ::testing::PrintToString(faultKinds());

        const std::string id = ada->groupChats().groupChatInvites().front().id();
        ada->groupChats().answerGroupChatInvite(id, true);
        ASSERT_TRUE(testing::eventually([&] { return ada->groupChats().groupChats().contains(id); }));
        ASSERT_NE(windows.open("groupchat", id), nullptr);
        ASSERT_NE(windows.open("im", "grace"), nullptr);
        ASSERT_NE(windows.open("profile", "grace"), nullptr);
        grace->groupChats().sendToGroupChat(id, text, {});
        ASSERT_TRUE(testing::eventually([&] { return ada->groupChats().groupChatLines().contains(id); }));
        QTest::qWait(100);
        EXPECT_TRUE(testing::onScreen(text)) << "the group chat shows it";
        EXPECT_TRUE(faultKinds().empty()) << "joined: " << ::testing::PrintToString(faultKinds());
        ada->groupChats().leaveGroupChat(id);
        grace->account().setAway(std::nullopt);
    }
}

} // namespace
} // namespace velmorin
