// The message catalogue of sign-on and presence, the buddy list and IMs, rooms, group chats and people:
// the exact case names of each family, the fields whose presence the catalogue fixes, and what reading
// refuses.
#include "protocol/tests/message_samples.hpp"
#include "protocol/wire/coding/message_set_coding.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorin {
namespace {

using coding::decodeMessage;
using coding::encodeMessage;
using nlohmann::json;
using testing::CaseListNames;

using Names = std::vector<std::string_view>;

// Checks the catalogue with tables: a test fills a vector of rows, then a loop compares them and
// names the failing row. Family rows set the case names a list yields against the names expected,
// in order. Written rows hold JSON made by encodeMessage, and Refused rows hold text that
// decodeMessage must reject with a given kind and path. The last test reads messages that must be
// accepted in spite of null or unknown members. Client and server messages are separate sets, so a
// name such as "typing" can stand in both.
struct Family {
    const char* label;
    Names actual;
    Names expected;
};

// Vectors compare element by element, so a case that is added, dropped or merely moved fails its
// family. Whoever changes a case list has to make the same change here, in the same position.
TEST(SessionPeopleCatalogue, EachFamilyHoldsExactlyItsCasesInOrder) {
    const std::vector<Family> families{
        {"client sign-on and presence",
         CaseListNames<client::SessionCases>::get(),
         {"register", "signOn", "setStatus", "setCustomStatus", "setActivity", "setInvisible", "setVisibleTo",
          "setAppearance", "setAvatar", "setBackground", "rename", "setIcon", "signOff", "getStats", "ping"}},
        {"server sign-on and presence",
         CaseListNames<server::SessionCases>::get(),
         {"welcome", "signOnFailed", "error", "ok", "icon", "host", "firstSignOn", "appActivity",
          "invisibility", "appearance", "customStatus", "myPresence", "stats", "pong"}},
        {"client buddy list",
         CaseListNames<client::BuddyListCases>::get(),
         {"addBuddy", "moveBuddy", "addGroup", "renameGroup", "removeGroup", "reorderGroups", "removeBuddy",
          "im", "typing", "buzz", "ackOffline", "markRead", "getIMHistory", "warn"}},
        {"server buddy list",
         CaseListNames<server::BuddyListCases>::get(),
         {"sent", "offlineMessages", "buddies", "buddyGroups", "presence", "im", "renamed", "typing", "buzz",
          "warnSent", "warned", "warningLevel", "buddyLive", "sentIM", "read", "imHistory"}},
        {"client rooms",
         CaseListNames<client::RoomCases>::get(),
         {"listRooms",  "join",          "leave",      "say",         "move",
          "createRoom", "updateRoom",    "renameRoom", "setBackdrop", "setDoors",
          "roomAccess", "getRoomPeople", "deleteRoom", "walk",        "setProps",
          "offerProp",  "getWardrobe",   "saveProp",   "removeProp",  "acceptProp"}},
        {"server rooms",
         CaseListNames<server::RoomCases>::get(),
         {"rooms", "roomState", "entered", "left", "said", "moved", "roomChanged", "roomPeople",
          "roomRenamed", "roomClosed", "propsChanged", "avatarChanged", "propOffered", "wardrobe"}},
        {"client group chats",
         CaseListNames<client::GroupChatCases>::get(),
         {"getGroupChats", "createGroupChat", "inviteToGroupChat", "answerGroupChatInvite", "leaveGroupChat",
          "renameGroupChat", "muteGroupChat", "sendToGroupChat", "groupChatTyping", "getGroupChatHistory",
          "markGroupChatRead"}},
        {"server group chats",
         CaseListNames<server::GroupChatCases>::get(),
         {"groupChats", "groupChat", "groupChatMessage", "groupChatInvite", "groupChatLeft",
          "groupChatHistory", "groupChatTyping"}},
        {"client people",
         CaseListNames<client::PeopleCases>::get(),
         {"getProfile", "setProfile", "searchMembers", "randomPartner", "block", "unblock",
          "answerBuddyRequest"}},
        {"server people",
         CaseListNames<server::PeopleCases>::get(),
         {"profile", "searchResults", "partner", "blocked", "buddyRequests", "buddyRequestAnswered"}},
    };
    // EXPECT_EQ doesn't stop the loop, so one run reports all the families that differ.
    for (const Family& family : families) {
        EXPECT_EQ(family.actual, family.expected) << family.label;
    }
}

// One message as encoded, beside the JSON it should equal. The encoding happens while the table is
// being built, so an exception from encodeMessage ends the test before any row is compared.
struct Written {
    std::string label;
    json encoded;
    // Parsed before comparing, so key order and line breaks don't count, but a key too many or too
    // few does.
    const char* expected;
};

// The catalogue fixes which fields are written always (false and empty included) and which only when
// present; these are the cases where a sender gets it wrong most easily.
TEST(SessionPeopleCatalogue, PresenceOfFieldsAsWritten) {
    // Built in place: converting to a set weighs each case type against all the set's cases.
    const auto c = []<class Case>(Case payload) {
        // Case is deduced from the argument, so a row spells out only its payload, and
        // in_place_type then selects exactly that case of the set.
        return encodeMessage(ClientMessage(std::in_place_type<Case>, std::move(payload)));
    };
    // The server set is a different type and needs its own helper; rows starting with s( are
    // server messages.
    const auto s = []<class Case>(Case payload) {
        return encodeMessage(ServerMessage(std::in_place_type<Case>, std::move(payload)));
    };
    // Fields a row leaves unset show the two rules side by side. ReorderGroups{} still writes
    // "names":[] and Typing still writes "isTyping":false, whereas GetIMHistory{} writes no fields
    // at all. For an optional field, present but empty is not absent: Rooms{} has no categories
    // key, while Rooms with an empty vector writes "categories":[]. In the same way SetProfile
    // with country "" writes "country":"" and leaves its other fields out. A change to a field's
    // default or to its optional type shows up here as a key gained or lost.
    const std::vector<Written> cases{
        {"warn, not anonymous", c(client::Warn{.name = "bob", .anonymous = false}),
         R"({"warn":{"name":"bob","anonymous":false}})"},
        {"reorderGroups without groups", c(client::ReorderGroups{}), R"({"reorderGroups":{"names":[]}})"},
        {"getIMHistory with nothing set", c(client::GetIMHistory{}), R"({"getIMHistory":{}})"},
        {"getIMHistory since", c(client::GetIMHistory{.since = 1700000000123}),
         R"({"getIMHistory":{"since":1700000000123}})"},
        {"ackOffline of nothing", c(client::AckOffline{}), R"({"ackOffline":{"ids":[]}})"},
        {"addBuddy without group", c(client::AddBuddy{.name = "ann"}), R"({"addBuddy":{"name":"ann"}})"},
        {"typing stopped", c(client::Typing{.to = "ann"}), R"({"typing":{"to":"ann","isTyping":false}})"},
        {"setInvisible false", c(client::SetInvisible{}), R"({"setInvisible":{"invisible":false}})"},
        {"setBackground false", c(client::SetBackground{}), R"({"setBackground":{"background":false}})"},
        {"setStatus back", c(client::SetStatus{.status = Status::online}),
         R"({"setStatus":{"status":"online"}})"},
        {"setActivity ended", c(client::SetActivity{}), R"({"setActivity":{}})"},
        {"setProps taking all off", c(client::SetProps{}), R"({"setProps":{"props":[]}})"},
        {"setDoors removing the last door", c(client::SetDoors{.room = "Den"}),
         R"({"setDoors":{"room":"Den","doors":[]}})"},
        {"setBackdrop back to the scene", c(client::SetBackdrop{.room = "Den"}),
         R"({"setBackdrop":{"room":"Den"}})"},
        {"updateRoom unlocked, no category",
         c(client::UpdateRoom{.room = "Den", .topic = "", .scene = "lounge", .locked = false}),
         R"({"updateRoom":{"room":"Den","topic":"","scene":"lounge","locked":false}})"},
        {"offerProp emoji only", c(client::OfferProp{.room = "Den", .to = "ann", .emoji = "🎩"}),
         R"({"offerProp":{"room":"Den","to":"ann","emoji":"🎩"}})"},
        {"createGroupChat without name", c(client::CreateGroupChat{.members = {"ann", "bo"}}),
         R"({"createGroupChat":{"members":["ann","bo"]}})"},
        {"renameGroupChat removing the name", c(client::RenameGroupChat{.chat = "g1", .name = ""}),
         R"({"renameGroupChat":{"chat":"g1","name":""}})"},
        {"getGroupChatHistory", c(client::GetGroupChatHistory{.chat = "g1"}),
         R"({"getGroupChatHistory":{"chat":"g1"}})"},
        {"muteGroupChat off", c(client::MuteGroupChat{.chat = "g1"}),
         R"({"muteGroupChat":{"chat":"g1","muted":false}})"},
        {"declining a group chat", c(client::AnswerGroupChatInvite{.chat = "g1"}),
         R"({"answerGroupChatInvite":{"chat":"g1","accept":false}})"},
        {"privacy pane",
         c(client::SetProfile{.messagesFrom = MessagePolicy::buddies, .requireAuthorization = false}),
         R"({"setProfile":{"messagesFrom":"buddies","requireAuthorization":false}})"},
        {"interests sheet", c(client::SetProfile{.interests = std::vector<std::string>{}}),
         R"({"setProfile":{"interests":[]}})"},
        {"no country chosen", c(client::SetProfile{.country = ""}), R"({"setProfile":{"country":""}})"},
        {"searchMembers, online-only off, no country",
         c(client::SearchMembers{.text = "go", .onlineOnly = false}),
         R"({"searchMembers":{"text":"go","onlineOnly":false}})"},
        {"randomPartner without interest", c(client::RandomPartner{}), R"({"randomPartner":{}})"},
        {"deny a buddy request",
         c(client::AnswerBuddyRequest{.name = "1234", .accept = false, .addBack = false}),
         R"({"answerBuddyRequest":{"name":"1234","accept":false,"addBack":false}})"},
        {"rooms without categories", s(server::Rooms{}), R"({"rooms":{"list":[]}})"},
        {"rooms with no categories", s(server::Rooms{.categories = std::vector<std::string>{}}),
         R"({"rooms":{"list":[],"categories":[]}})"},
        {"icon removed", s(server::Icon{}), R"({"icon":{}})"},
        {"imHistory, last page", s(server::ImHistory{}),
         R"({"imHistory":{"messages":[],"more":false,"reads":[]}})"},
        {"warned anonymously", s(server::Warned{.level = 10}), R"({"warned":{"level":10}})"},
        {"sent, not stored", s(server::Sent{.id = "m1", .at = 5}), R"({"sent":{"id":"m1","at":5}})"},
        {"welcome with apps",
         s(server::Welcome{.name = "ada",
                           .number = 7,
                           .avatar = "🦊",
                           .motd = "",
                           .server = "s",
                           .apps =
                               std::vector{AppInfo{.id = "go", .name = "Go", .url = "https://go.test/"}}}),
         R"({"welcome":{"name":"ada","number":7,"avatar":"🦊","motd":"","server":"s",
             "apps":[{"id":"go","name":"Go","url":"https://go.test/"}]}})"},
    };
    // The label and the dumped JSON go into the failure text, since the row itself doesn't say
    // which field went wrong.
    for (const Written& written : cases) {
        EXPECT_EQ(written.encoded, json::parse(written.expected))
            << written.label << ": " << written.encoded.dump();
    }
}

// Text that is valid JSON but not a valid message, with the error it must raise.
struct Refused {
    const char* text;
    // Tells a value of the wrong JSON type from one of the right type that isn't acceptable, and
    // both from a key that isn't there.
    DecodeError::Kind kind;
    // Starts with the case name and goes down to the field, with list positions in brackets from
    // 0, as in "setDoors.doors[0].target".
    const char* path;
};

// Message appears in no parameter, so callers have to name the set explicitly. For each row
// decoding must throw a DecodeError whose kind and path both match.
template <class Message> void expectRefused(const std::vector<Refused>& cases) {
    for (const Refused& refused : cases) {
        try {
            // Parsing sits inside the try as well, but malformed JSON raises nlohmann's own
            // exception, which the catch below doesn't take. A typing slip in a row therefore ends
            // the test instead of passing for a refusal.
            decodeMessage<Message>(json::parse(refused.text));
            // Reached only if decoding returned normally. Without it a message that is wrongly
            // accepted would go unnoticed; the failure isn't fatal, so the later rows still run.
            ADD_FAILURE() << "decoded " << refused.text;
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.kind(), refused.kind) << refused.text;
            EXPECT_EQ(error.pathText(), refused.path) << refused.text;
        }
    }
}

TEST(SessionPeopleCatalogue, ReadingRefusesWhatTheCasesCannotHold) {
    using enum DecodeError::Kind;
    // "busy" is a string but no known status, and 1.5 is a number but not a whole one, so both are
    // invalidValue. The string "0.5" for x and the string "go" for a list are wrongType. A null
    // avatar is wrongType too, not missingKey: null stands for absence only where a field may be
    // absent.
    expectRefused<ClientMessage>({
        {R"({"setStatus":{"status":"busy"}})", invalidValue, "setStatus.status"},
        {R"({"setProfile":{"messagesFrom":"friends"}})", invalidValue, "setProfile.messagesFrom"},
        {R"({"setProfile":{"interests":"go"}})", wrongType, "setProfile.interests"},
        {R"({"markGroupChatRead":{"chat":"g","through":1.5}})", invalidValue, "markGroupChatRead.through"},
        {R"({"move":{"room":"Den","x":"0.5","y":0.5}})", wrongType, "move.x"},
        {R"({"setDoors":{"room":"Den","doors":[{"id":"d","x":0,"y":0,"width":0.1,"height":0.1}]}})",
         missingKey, "setDoors.doors[0].target"},
        {R"({"warn":{"anonymous":true}})", missingKey, "warn.name"},
        {R"({"register":{"name":"a","password":"p","avatar":null,"version":2}})", wrongType,
         "register.avatar"},
    });
    // Lists that may be empty still have to be there: without reads an imHistory is refused,
    // although the writing test above shows that an empty one is sent as "reads":[]. An object
    // where apps should be a list is wrongType even when it is empty.
    expectRefused<ServerMessage>({
        {R"({"imHistory":{"messages":[],"more":true}})", missingKey, "imHistory.reads"},
        {R"({"groupChats":{"list":[]}})", missingKey, "groupChats.invitations"},
        {R"({"welcome":{"name":"a","number":1,"avatar":"x","motd":"","server":"s","apps":{}}})", wrongType,
         "welcome.apps"},
        {R"({"searchResults":{"list":[],"more":null}})", wrongType, "searchResults.more"},
        {R"({"buddyLive":{"name":"a","number":1}})", missingKey, "buddyLive.activity"},
    });
}

// The counterpart of the refusals above: here null falls on fields that may be absent, so it reads
// the same as leaving the key out.
TEST(SessionPeopleCatalogue, ReadingTakesNullAsAbsentAndSkipsUnknownMembers) {
    const auto rooms =
        decodeMessage<ServerMessage>(json::parse(R"({"rooms":{"list":[],"categories":null}})"));
    EXPECT_FALSE(std::get<server::Rooms>(*rooms).categories);
    // "color" is not a member of said and must be passed over without an error, while the "^" in
    // the text has to arrive unchanged. std::get also checks the case, as it throws if the message
    // holds another one.
    const auto said = decodeMessage<ServerMessage>(
        json::parse(R"({"said":{"room":"Den","from":"ann","text":"^hi","color":"red","at":null}})"));
    EXPECT_EQ(std::get<server::Said>(*said).text, "^hi");
    EXPECT_FALSE(std::get<server::Said>(*said).at);
    // An anonymous warning has no by key; reading leaves the field absent and doesn't make up an
    // empty name.
    const auto warned = decodeMessage<ServerMessage>(json::parse(R"({"warned":{"level":30}})"));
    EXPECT_FALSE(std::get<server::Warned>(*warned).by);
}

} // namespace
} // namespace velmorin
