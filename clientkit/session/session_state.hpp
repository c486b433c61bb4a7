#pragma once
// The small value types of the session's observed state that only the session defines, and the
// aliases of its keyed collections. Keys of members and rooms are names in lower case; group chats
// are keyed by their id as sent.
#include "clientkit/session/records/challenge_invite.hpp"
#include "clientkit/session/records/chat_line.hpp"
#include "clientkit/session/records/joined_room.hpp"
#include "clientkit/session/window_opening.hpp"
#include "protocol/keeping/kept.hpp"
#include "protocol/records/admin/host_inbox.hpp"
#include "protocol/records/chats/group_chat.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/members/profile.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/records/rooms/member_invite.hpp"
#include "protocol/records/rooms/room_people.hpp"
#include "protocol/records/rooms/wardrobe_item.hpp"
#include "protocol/records/sentence.hpp"
#include "protocol/wire/messages/server/account.hpp"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

// The service's own account, from the `host` message.
struct HostAccount {
    OutsideWords name;
    int64_t number = 0;

    bool operator==(const HostAccount&) const = default;
};

// Items waiting for the operators.
struct AdminWaiting {
    int64_t reports = 0;
    int64_t pictures = 0;
    int64_t inbox = 0;
    int64_t gallery = 0;

    bool operator==(const AdminWaiting&) const = default;
};

// A prop another member offered the member in a room.
struct PropOffer {
    QUuid id;
    std::string room;
    OutsideWords from;
    OutsideWords emoji;
    std::optional<WardrobeItem> media;

    bool operator==(const PropOffer&) const = default;
};

// A challenge in progress: the other member, the game, and whether the member sent it.
struct ChallengeGame {
    std::string with;
    // The key of the conversation its lines join: the one with the account that sent or got it.
    std::string conversation;
    // The game's label, its name an outside piece: "rated " and the name for a rated challenge.
    Sentence gameLabel;
    bool sent = false;

    static Sentence labelOf(std::string_view gameName, bool rated);

    bool operator==(const ChallengeGame&) const = default;
};

// The member's invite codes, exactly as the server reports them.
using MyInvites = server::MyInvites;

// A pending invitation to a group chat.
struct GroupChatInvite {
    GroupChat chat;
    std::optional<OutsideWords> from;

    const std::string& id() const { return chat.id; }

    static constexpr auto fields() {
        return Fields{field("chat", &GroupChatInvite::chat), field("from", &GroupChatInvite::from)};
    }
};

// The error value that picture uploads and changes report: the sentence shown to the member.
struct UploadFailure {
    OutsideWords message;
};

using LinesByKey = std::map<std::string, std::vector<ChatLine>>;
using KeySet = std::set<std::string>;
using KeyedText = std::map<std::string, std::string>;
using KeyedNumber = std::map<std::string, int64_t>;
using Buddies = std::map<std::string, Presence>;
using Profiles = std::map<std::string, Profile>;
using HostChats = std::map<std::string, std::vector<HostMessage>>;
using GroupChatsByID = std::map<std::string, GroupChat>;
using GroupChatTypers = std::map<std::string, std::set<std::string>>;
using JoinedRooms = std::map<std::string, JoinedRoom>;
// Whoever the other side says is typing, and how far it says each talk was read: by names it chooses,
// so the newest are kept.
using TypingPeers = Keeping::KeptSet<std::string>;
using ReadMarks = Keeping::KeptMap<std::string, int64_t>;
// The challenges in progress, by the id the server gave each: accepted ones wait for their table, so
// the newest are kept.
using ChallengeGames = Keeping::KeptMap<std::string, ChallengeGame>;
// Why rooms ended, by key: the server may close any name it likes.
using ClosedRooms = Keeping::KeptMap<std::string, Sentence>;
// Where the member went from a room key (a walk, the server's rename of a room), and the people lists of
// rooms by key: the server names the rooms, so the newest are kept.
using WalkedRooms = Keeping::KeptMap<std::string, std::string>;
using RoomPeopleLists = Keeping::KeptMap<std::string, RoomPeople>;
// Where a renamed member's conversation went, and the names renames gave: a server may rename a member
// on and on, so the newest are kept.
using RenamedKeys = Keeping::KeptMap<std::string, std::string>;
using Interests = std::vector<std::string>;
using WindowOpener = std::function<void(const std::string&, WindowOpening)>;
using FirstSignOnHook = std::function<void()>;

} // namespace velmorin
