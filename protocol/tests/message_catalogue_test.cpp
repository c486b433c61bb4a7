// The whole catalogue: both message sets hold exactly the cases the protocol names, no more, no fewer,
// and exactly these cases carry no fields. Each family's cases make the round trip through the line
// codec in the CatalogueRoundTrip tests (made from catalogue_round_trip_test.cpp.in).
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/server_message.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmorin {
namespace {

using Names = std::vector<std::string_view>;

// In the protocol's declaration order; the tables group their cases by family instead, and the order
// never travels, so the names are compared as sets.
const Names clientNames{"register",
                        "signOn",
                        "setStatus",
                        "setCustomStatus",
                        "setActivity",
                        "setInvisible",
                        "setVisibleTo",
                        "setAppearance",
                        "getLocker",
                        "putLocker",
                        "getLockerPart",
                        "removeFromLocker",
                        "shareToGallery",
                        "unshareFromGallery",
                        "getGalleryShares",
                        "galleryItem",
                        "getFromGallery",
                        "setAvatar",
                        "addBuddy",
                        "moveBuddy",
                        "addGroup",
                        "renameGroup",
                        "removeGroup",
                        "reorderGroups",
                        "removeBuddy",
                        "im",
                        "typing",
                        "buzz",
                        "listRooms",
                        "join",
                        "leave",
                        "say",
                        "move",
                        "createRoom",
                        "updateRoom",
                        "renameRoom",
                        "uploadPart",
                        "setBackdrop",
                        "setDoors",
                        "roomAccess",
                        "getRoomPeople",
                        "deleteRoom",
                        "walk",
                        "setProps",
                        "offerProp",
                        "getWardrobe",
                        "saveProp",
                        "removeProp",
                        "acceptProp",
                        "ackOffline",
                        "getGroupChats",
                        "createGroupChat",
                        "inviteToGroupChat",
                        "answerGroupChatInvite",
                        "leaveGroupChat",
                        "renameGroupChat",
                        "muteGroupChat",
                        "sendToGroupChat",
                        "groupChatTyping",
                        "getGroupChatHistory",
                        "markGroupChatRead",
                        "getPushKey",
                        "addPushSubscription",
                        "removePushSubscription",
                        "addAPNsToken",
                        "removeAPNsToken",
                        "setBackground",
                        "signOffDevice",
                        "markRead",
                        "getIMHistory",
                        "getProfile",
                        "challenge",
                        "getAppRecords",
                        "answerChallenge",
                        "cancelChallenge",
                        "setProfile",
                        "rename",
                        "searchMembers",
                        "randomPartner",
                        "block",
                        "unblock",
                        "answerBuddyRequest",
                        "changePassword",
                        "makeRecoveryCode",
                        "getClassicPassword",
                        "makeClassicPassword",
                        "revokeClassicPassword",
                        "noteProblem",
                        "reportNetworkMisses",
                        "deleteAccount",
                        "getTwoFactor",
                        "startTwoFactor",
                        "confirmTwoFactor",
                        "turnOffTwoFactor",
                        "forgetDevice",
                        "report",
                        "publishKeys",
                        "getKeys",
                        "encryptedIM",
                        "ackEncrypted",
                        "removeKeys",
                        "putHistory",
                        "listHistory",
                        "getHistory",
                        "clearHistory",
                        "setHistoryBackup",
                        "getHistoryBackup",
                        "setIcon",
                        "warn",
                        "getTicket",
                        "getInvites",
                        "createInvite",
                        "cancelInvite",
                        "adminQuery",
                        "adminAction",
                        "signOff",
                        "getStats",
                        "ping"};

// The 88 names a server message can have, written out by hand so that a case added to or dropped
// from the table shows up as a difference. Some names, such as im, typing and galleryItem, also
// stand in clientNames; a name alone therefore does not tell which set a message belongs to, and a
// new case that travels both ways has to be entered in both lists.
const Names serverNames{"welcome",
                        "signOnFailed",
                        "error",
                        "ok",
                        "sent",
                        "offlineMessages",
                        "buddies",
                        "buddyGroups",
                        "presence",
                        "im",
                        "renamed",
                        "typing",
                        "buzz",
                        "rooms",
                        "myInvites",
                        "groupChats",
                        "groupChat",
                        "groupChatMessage",
                        "groupChatInvite",
                        "groupChatLeft",
                        "icon",
                        "warnSent",
                        "warned",
                        "warningLevel",
                        "adminWaiting",
                        "appRecords",
                        "challengeSent",
                        "challenged",
                        "challengeUpdate",
                        "host",
                        "firstSignOn",
                        "recoveryCode",
                        "twoFactor",
                        "twoFactorSetup",
                        "rememberedDevice",
                        "keysPublished",
                        "keys",
                        "encryptedIM",
                        "encryptedIMs",
                        "e2eDevicesChanged",
                        "historyList",
                        "historyChunk",
                        "historyBackup",
                        "recoveryNeeded",
                        "classicPassword",
                        "buddyLive",
                        "appActivity",
                        "invisibility",
                        "appearance",
                        "locker",
                        "lockerPart",
                        "galleryShares",
                        "galleryItem",
                        "hostMessage",
                        "ticket",
                        "groupChatHistory",
                        "groupChatTyping",
                        "roomState",
                        "entered",
                        "left",
                        "said",
                        "moved",
                        "roomChanged",
                        "roomPeople",
                        "mediaUploaded",
                        "roomRenamed",
                        "roomClosed",
                        "propsChanged",
                        "avatarChanged",
                        "propOffered",
                        "wardrobe",
                        "customStatus",
                        "pushKey",
                        "devices",
                        "sentIM",
                        "myPresence",
                        "read",
                        "imHistory",
                        "stats",
                        "profile",
                        "searchResults",
                        "partner",
                        "blocked",
                        "buddyRequests",
                        "buddyRequestAnswered",
                        "adminData",
                        "adminDone",
                        "pong"};

// A subset of clientNames: the cases whose record has an empty field table. A case that gains its
// first field must leave this list, and the count of sixteen checked in the last test must change
// with it. The reverse holds for a case that loses its last field.
const Names clientWithoutFields{
    "getLocker",     "getGalleryShares", "listRooms",          "getWardrobe",
    "getGroupChats", "getPushKey",       "getClassicPassword", "revokeClassicPassword",
    "getTwoFactor",  "clearHistory",     "getHistoryBackup",   "getInvites",
    "createInvite",  "signOff",          "getStats",           "ping"};
// The server's counterpart, checked in the same way against the server table; its count of three
// is checked separately.
const Names serverWithoutFields{"ok", "recoveryNeeded", "pong"};

// Takes its list by value, so sorting works on a copy and the constants above keep their order.
// Duplicates stay in: a name entered twice in one list and once in the other leaves vectors of
// different length, which compare unequal. The comparison is therefore stricter than one between
// true sets.
Names sorted(Names names) {
    // Orders by character value, so capitals come before small letters. That does no harm, because
    // both sides of each comparison go through this same function.
    std::sort(names.begin(), names.end());
    return names;
}

// Copies the table's names into the same vector type as the lists written by hand, so that the two
// can be sorted and compared with a plain equality. The order is still the table's own at this
// point; callers sort the result.
template <class Table> Names tableNames() {
    return Names(Table::names.begin(), Table::names.end());
}

template <class Table, std::size_t... I> Names fieldless(std::index_sequence<I...>) {
    Names names;
    (
        [&] {
            using Case = std::variant_alternative_t<I, typename Table::Message>;
            // The call to fields() stands inside decltype, so it is never run: only the type of
            // the field table is needed, and its size is known to the compiler. For a case with
            // one field or more the body is dropped and nothing is added.
            if constexpr (decltype(Case::fields())::size == 0) {
                names.push_back(Table::names[I]);
            }
        }(),
        ...);
    return names;
}

// Lets callers name only the table and builds the positions for them: a size of 3 gives the
// sequence 0, 1, 2. A call without arguments can only mean this overload, since the other one
// needs the sequence as its argument.
template <class Table> Names fieldless() {
    return fieldless<Table>(std::make_index_sequence<Table::size>{});
}

// Compares each table with its handwritten list in both directions at once: after sorting, a name
// that is missing, extra, misspelt or repeated on either side makes the vectors unequal. Adding a
// case to the protocol means changing the table, the list and the count here together.
TEST(MessageCatalogue, BothSetsHoldExactlyTheProtocolsCases) {
    // A wrong table size is noted but does not end the test, so the comparison of names further
    // down still runs and shows which case is to blame.
    EXPECT_EQ(ClientCases::size, 118u);
    EXPECT_EQ(ServerCases::size, 88u);
    // The lists themselves are counted with ASSERT: if one was edited wrongly the test stops here,
    // before the difference could be taken for a fault in the table.
    ASSERT_EQ(clientNames.size(), 118u);
    ASSERT_EQ(serverNames.size(), 88u);
    EXPECT_EQ(sorted(tableNames<ClientCases>()), sorted(clientNames));
    EXPECT_EQ(sorted(tableNames<ServerCases>()), sorted(serverNames));
}

// Derives the cases without fields from the records' own field tables and compares them with the
// lists above. A field added to ping, for example, would drop it from the derived list and fail
// the first comparison, though the names and sizes of the catalogue stayed the same.
TEST(MessageCatalogue, SixteenClientAndThreeServerCasesHaveNoFields) {
    EXPECT_EQ(sorted(fieldless<ClientCases>()), sorted(clientWithoutFields));
    EXPECT_EQ(sorted(fieldless<ServerCases>()), sorted(serverWithoutFields));
    // Guards the handwritten lists: if a case and its list entry changed together, the comparisons
    // above would still hold, and only these counts would show it.
    EXPECT_EQ(clientWithoutFields.size(), 16u);
    EXPECT_EQ(serverWithoutFields.size(), 3u);
}

} // namespace
} // namespace velmorin
