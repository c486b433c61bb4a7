/*
 * Checks that group chat records survive the trip through JSON and how a chat gets its title. The
 * title cases set a chat's own name against one made from its members, as seen by a given member
 * or by nobody in particular. The last test makes sure an empty text isn't lost on the way back
 * out.
 */
#include "protocol/records/chats/group_chat.hpp"
#include "protocol/records/chats/group_chat_message.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

VELMORIN_ROUND_TRIP(GroupChat,
                    R"json({"id":"c1","name":"","members":[{"name":"ada","number":7,"avatar":"🦊",
    "online":true}],"invited":[{"name":"bo","number":3,"avatar":"🐻"}],"unread":2,"muted":true,"lastAt":9})json");
VELMORIN_ROUND_TRIP(GroupChat, R"json({"id":"c2","name":"Team","members":[]})json");
VELMORIN_ROUND_TRIP(GroupChatMember, R"json({"name":"a","number":1,"avatar":"x"})json");
VELMORIN_ROUND_TRIP(GroupChatMessage, R"json({"id":"l1","seq":4,"chat":"c1","kind":"message","from":"ada",
    "fromNumber":7,"text":"hi","style":{"size":"big"},"at":10,"target":"bo"})json");
VELMORIN_ROUND_TRIP(GroupChatMessage,
                    R"json({"id":"l2","seq":5,"chat":"c1","kind":"poll","from":"ada","text":"",
    "at":11})json");

// Numbers the members from 1 in the order given, so two members of one list don't share a number.
std::vector<GroupChatMember> people(std::initializer_list<const char*> names) {
    std::vector<GroupChatMember> out;
    int64_t number = 1;
    for (const char* name : names) {
        out.push_back(GroupChatMember{.name = name, .number = number++, .avatar = "x"});
    }
    return out;
}

TEST(GroupChat, Title) {
    std::vector<std::string> twenty;
    std::string others;
    for (int i = 0; i < 20; ++i) {
        twenty.push_back("m" + std::to_string(i));
        // The viewer will be m0, so the expected title starts at m1 and the comma comes in from m2
        // on, up to m19 with no shortening.
        if (i > 0) {
            others += (i > 1 ? ", " : "") + twenty.back();
        }
    }
    GroupChat big{.id = "big"};
    for (const auto& name : twenty) {
        big.members.push_back(GroupChatMember{.name = name, .avatar = "x"});
    }
    // A non-empty chat name wins, even a single space. Otherwise the title joins the members other
    // than the viewer, matched by folded and normalized name: straße equals STRASSE, and e with a
    // combining accent equals é, but dotless ı isn't i. With no viewer nobody is taken out, though
    // empty names are left out. "Just you" is the title when the viewer has no one else to show.
    const struct {
        const char* name;
        GroupChat chat;
        std::optional<std::string> me;
        std::string title;
    } cases[] = {
        {"named", {.id = "c", .name = "Team", .members = people({"a"})}, "a", "Team"},
        {"nameOfOneSpace", {.id = "c", .name = " "}, "a", " "},
        {"othersIgnoringCase",
         {.id = "c", .members = people({"alpha", "Beta", "gamma"})},
         "BETA",
         "alpha, gamma"},
        {"foldedCase", {.id = "c", .members = people({"STRASSE", "bo"})}, "straße", "bo"},
        {"composedAccent", {.id = "c", .members = people({"Ren\u00E9", "bo"})}, "rene\u0301", "bo"},
        {"dotlessIIsAnotherName", {.id = "c", .members = people({"\u0131rmak"})}, "irmak", "\u0131rmak"},
        {"onlyMe", {.id = "c", .members = people({"ada"})}, "Ada", "Just you"},
        {"onlyMeWithoutMe", {.id = "c", .members = people({"ada"})}, std::nullopt, "ada"},
        {"emptyNameLeftOutWithoutMe", {.id = "c", .members = people({"", "bo"})}, std::nullopt, "bo"},
        {"noMembers", {.id = "c"}, "ada", "Just you"},
        {"invitedNeverShown",
         {.id = "c", .members = people({"ada"}), .invited = people({"bo", "cy"})},
         "ada",
         "Just you"},
        {"twentyMembers", big, "m0", others},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.chat.title(c.me), c.title) << c.name;
    }
}

TEST(GroupChat, RenamedLineKeepsEmptyText) {
    const auto line = decodeRecord<GroupChatMessage>(nlohmann::json::parse(
        R"json({"id":"l","seq":1,"chat":"c","kind":"renamed","from":"a","text":"","at":1})json"));
    EXPECT_EQ(line.kind, GroupChatMessage::renamed);
    EXPECT_EQ(line.text, "");
    // The seven keys of the input come back, so text is written even when empty.
    EXPECT_EQ(encodeRecord(line).size(), 7u);
}

} // namespace
} // namespace velmorin
