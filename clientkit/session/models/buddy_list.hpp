#pragma once
// The member's buddy list: who is on it and how each is doing, the groups, the block list, buddy
// requests, the profiles looked at, and the member numbers behind names. Applies the server's pushes
// of these, and sends the requests that change the groups. One buddy's presence is announced by its
// key (buddyChanged); the groups only when they change.
#include "clientkit/platform/recent_keys.hpp"
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/records/answer.hpp"
#include "clientkit/session/records/stranger_keeping.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/members/blocked_member.hpp"
#include "protocol/records/members/buddy_group.hpp"
#include "protocol/records/members/buddy_request.hpp"
#include "protocol/records/members/member_summary.hpp"
#include "protocol/records/sentence.hpp"

#include <QObject>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmorin {

class SoundPlayer;
class ChatClient;
class UserDefaults;
namespace server {
struct Blocked;
struct Buddies;
struct BuddyGroups;
struct BuddyRequests;
struct PresenceMessage;
struct ProfileMessage;
} // namespace server

struct BuddyListState {
    Keeping::MemberKeyed<Buddies> buddies;
    Keeping::ReplacedWhole<std::vector<BuddyGroup>> groups;
    Profiles profiles;
    // Why a profile asked for did not come, by the member's key.
    Keeping::MemberKeyed<KeyedText> profileErrors;
    Keeping::ReplacedWhole<std::vector<BlockedMember>> blocked;
    Keeping::ReplacedWhole<std::vector<BuddyRequest>> buddyRequests;
    // The numbers behind the names this session met.
    KeyedNumber numbers;
    // The numbers behind names, kept across runs for the impersonation check.
    KeyedNumber knownNumbers;
    // The numbers the identity check (or a rename) gave names: whom each conversation is with. Kept as
    // long as the conversations are, so that signing off and on, with the buddy list sent again,
    // doesn't turn a conversation back to the listed number.
    KeyedNumber checkedNumbers;

    bool operator==(const BuddyListState&) const = default;
};

class BuddyList : public QObject, public StateHolder<BuddyList, BuddyListState> {
    Q_OBJECT
    Q_PROPERTY(Buddies buddies READ buddies NOTIFY buddiesChanged)
    Q_PROPERTY(std::vector<BuddyGroup> groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(Profiles profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(KeyedText profileErrors READ profileErrors NOTIFY profileErrorsChanged)
    Q_PROPERTY(std::vector<BlockedMember> blocked READ blocked NOTIFY blockedChanged)
    Q_PROPERTY(std::vector<BuddyRequest> buddyRequests READ buddyRequests NOTIFY buddyRequestsChanged)
    Q_PROPERTY(KeyedNumber numbers READ numbers NOTIFY numbersChanged)
    Q_PROPERTY(KeyedNumber knownNumbers READ knownNumbers NOTIFY knownNumbersChanged)

public:
    BuddyList(ChatClient& session, UserDefaults& defaults, std::shared_ptr<SoundPlayer> sounds,
              QObject* parent = nullptr);
    ~BuddyList() override;

    static const std::vector<Lived<BuddyList>>& lifetimes();

    const Buddies& buddies() const { return state_.buddies; }
    const std::vector<BuddyGroup>& groups() const { return state_.groups; }
    const Profiles& profiles() const { return state_.profiles; }
    // The profile a window keyed by a lower-cased name or a number shows: by number, the one held; by
    // name, only the profile of the account the name is known for (accountOf()): the one the server
    // gave under the name, or, where that is another account's, the account's own kept by its number,
    // so that another account's profile under a buddy's name never shows as the buddy's.
    const Profile* profileOf(const std::string& key) const;
    const KeyedText& profileErrors() const { return state_.profileErrors; }
    const std::vector<BlockedMember>& blocked() const { return state_.blocked; }
    const std::vector<BuddyRequest>& buddyRequests() const { return state_.buddyRequests; }
    const KeyedNumber& numbers() const { return state_.numbers; }
    const KeyedNumber& knownNumbers() const { return state_.knownNumbers; }

    // The buddy's name as the list shows it, or nothing when the key is not on the list.
    std::optional<std::string> shownName(const std::string& key) const;
    // The member's name as the server spells it, as far as the client heard: the buddy's, the profile's
    // looked at, or a search's or partner's. What a conversation opened by a typed key is logged under.
    std::optional<std::string> spelling(const std::string& key) const;
    // A name the server gave in a search or as a partner; the latest few hundred are kept.
    void hearName(const std::string& name);
    static constexpr std::size_t heardNames = 512;
    // The number the name's conversation is with: met this sign-on, or decided by a check before it.
    std::optional<int64_t> number(const std::string& key) const;
    std::optional<int64_t> knownNumber(const std::string& key) const;
    // The account the name is known for, which a sender under it is checked against: a listed buddy's
    // (the number the list gives, else the one kept from earlier runs), else the one kept for the name,
    // else the one met this sign-on. Whom the conversation is with is number()'s.
    std::optional<int64_t> accountOf(const std::string& key) const;
    // The key of the name last remembered with the number: the name its member goes by as far as the
    // client knows, found with one look-up however many numbers are known. Nothing once forgotten.
    std::optional<std::string> lastKeyOf(int64_t number) const;
    // Whether the name, in any case, or the number is on the block list: one look-up however long it is.
    bool isBlocked(const std::string& name) const;
    bool isBlockedNumber(int64_t number) const;

    // Filled from outside the server's pushes: by windows, the screenshot mode and tests.
    void setBuddies(const Buddies& value) { assign(&State::buddies, value, &BuddyList::buddiesChanged); }
    void setGroups(const std::vector<BuddyGroup>& value) {
        assign(&State::groups, value, &BuddyList::groupsChanged);
    }
    void setProfiles(const Profiles& value) { assign(&State::profiles, value, &BuddyList::profilesChanged); }
    void setBlocked(const std::vector<BlockedMember>& value) {
        assign(&State::blocked, value, &BuddyList::blockedChanged);
    }
    void setBuddyRequests(const std::vector<BuddyRequest>& value) {
        assign(&State::buddyRequests, value, &BuddyList::buddyRequestsChanged);
    }

    void apply(const server::Buddies& message);
    void apply(const server::BuddyGroups& message);
    void apply(const server::PresenceMessage& message);
    void apply(const server::ProfileMessage& message);
    void apply(const server::Blocked& message);
    void apply(const server::BuddyRequests& message);

    // Records the number behind a name. The installation's record keeps every buddy's number and the
    // numbers of the strangers met most recently, and is saved at most once per interval (and at the end).
    // The number a name has this session is who its conversation is with (the window's header, where a
    // reply goes, whose keys seal it): a number seen beside the name (a presence, the server's list, a
    // buzz, a key lookup, a challenge) is taken only for a name with none yet, so that a presence of the
    // listed buddy can't turn a conversation another account's message turned to that account back.
    void remember(const std::string& name, int64_t number);
    // The identity check's decision, and a rename's, which carries a conversation to its new name: the
    // name leads to the number from now on, whatever it led to before, and across a sign-off for as long
    // as the account's conversations are kept.
    void rememberChecked(const std::string& name, int64_t number);
    // Writes what remember() left unsaved.
    void saveKnownNumbers();
    static constexpr std::size_t rememberedStrangers = StrangerKeeping::kept;
    static constexpr int knownNumbersSaveInterval = 2'000;
    static constexpr std::size_t unaskedProfilesKept = 50;

    // Requests on the buddies (buddy_list_requests.cpp). A name is added with its blanks trimmed; an
    // empty one sends nothing.
    void addBuddy(const std::string& name, const std::optional<std::string>& group = std::nullopt);
    // The profile arrives in profiles(), a refusal or a lost connection in profileErrors().
    void loadProfile(const std::string& name);
    void block(const std::string& name);
    void unblock(const std::string& name);
    // Leaves the list of requests at once; the server knows the requester by number.
    void answerBuddyRequest(const BuddyRequest& request, bool accept, bool addBack);

    // Requests on the groups. A refused change shows as the session's
    // lastError, and the server is asked for its groups again.
    void moveBuddy(const std::string& name, const std::string& group);
    void addGroup(const std::string& name);
    void renameGroup(const std::string& name, const std::string& to);
    void removeGroup(const std::string& name);
    // Swaps the group (found by its exact name) with the one `offset` places away, at once; nothing
    // happens past either end.
    void moveGroup(const std::string& name, int64_t offset);
    // Drops the buddy's presence at once; the server's next group list updates the groups.
    void removeBuddy(const std::string& name);

    // Warning another member (buddy_list_requests.cpp): `done` gets the sentence to show, the result,
    // the refusal or the lost connection.
    // The sentence that says how it went, the warned member's name an outside piece of its own.
    using WarnDone = std::function<void(const Sentence& result)>;
    void warn(const std::string& name, bool anonymous, WarnDone done);
    // Whether the server takes warnings at all.
    bool canWarn() const;

    // Finding other members: by search, or a stranger for Random Chat (buddy_list_search.cpp). Both
    // answer "Not connected." at once without a signed-on session, and when the connection goes.

    // One page of search results; `more` when the server holds further matches.
    struct SearchPage {
        std::vector<MemberSummary> members;
        bool more = false;

        bool operator==(const SearchPage&) const = default;
    };
    using SearchDone = std::function<void(const Answer<SearchPage>& page)>;
    using PartnerDone = std::function<void(const Answer<MemberSummary>& partner)>;

    // Text and interest travel exactly as given.
    void searchMembers(const std::string& text, bool onlineOnly, const std::optional<std::string>& country,
                       SearchDone done);
    // On a match the greeting is in the partner's conversation before `done` runs.
    void findRandomPartner(const std::optional<std::string>& interest, PartnerDone done);

    // Changes made by the session's requests and flows.
    void storeProfile(const std::string& key, const Profile& profile);
    void setProfileError(const std::string& key, std::optional<std::string> error);
    void dropBuddy(const std::string& name);
    void dropBuddyRequest(int64_t number);
    // A buddy's request was declined: the buddy leaves the list and its groups.
    void dropDeclined(const std::string& name);
    // What a rename of the member `number` from the name under `key` may move. Each place under the
    // name is with the number the session holds for it: the buddy entry with the number the server
    // lists it with, the conversation, typing mark and room figure with the number the name leads to
    // (the identity check's). Either moves only when that number is the rename's, or when none is known
    // yet; where neither does, the name is another member's and the rename is not of it.
    struct RenameReach {
        bool buddy = false;
        bool talk = false;
        // The number a place that stays is with, for the diagnostic log.
        std::optional<int64_t> other;
    };
    RenameReach renameReach(int64_t number, const std::string& key) const;
    // A member changed their screen name: the list follows under the new key, as far as `reach` says.
    void rename(int64_t number, const std::string& from, const std::string& to, const RenameReach& reach);
    // The member's own rename: only the profile under the old name goes.
    void forgetProfile(const std::string& key);

signals:
    // Every buddy may differ: a whole replacement (the server's list, sign-off, setBuddies()).
    void buddiesChanged();
    // The buddy under `key` came, changed or went; nothing else in buddies() did.
    void buddyChanged(const std::string& key);
    void groupsChanged();
    // Every profile may differ: a whole replacement (sign-off, setProfiles()).
    void profilesChanged();
    // The profile under `key` (a lower-cased name or a number) came, changed or went; no other did.
    void profileChanged(const std::string& key);
    void profileErrorsChanged();
    void blockedChanged();
    // A message or presence named `number` as the one who holds `name` now.
    void holderSeen(const std::string& name, int64_t number);
    void buddyRequestsChanged();
    // Every number may differ: a whole replacement (sign-off).
    void numbersChanged();
    // The number behind `key` was learnt or changed; no other did.
    void numberChanged(const std::string& key);
    void knownNumbersChanged();

private:
    // Swaps a group with the one `offset` places away; the new order of names, or nothing past either end.
    std::optional<std::vector<std::string>> swapGroup(const std::string& name, int64_t offset);
    // Whether the lower-cased name is a buddy or in one of the groups.
    bool isListed(const std::string& key);
    bool isGrouped(const std::string& key);

    ChatClient& session_;
    UserDefaults& defaults_;
    std::shared_ptr<SoundPlayer> sounds_;
    bool knownNumbersUnsaved_ = false;
    // The known numbers' keys by the turn they were last remembered in, oldest first, and the turn of each.
    std::map<uint64_t, std::string> knownByTurn_;
    std::map<std::string, uint64_t> knownTurns_;
    uint64_t turn_ = 0;
    // The key last remembered with each number a name holds, for lastKeyOf(); made again when the
    // session's numbers go (sign-off) and pruned as strangers' numbers are forgotten. A number its name
    // no longer holds (another account wrote under the name since) moves to the former ones, of which
    // the newest are kept: a server naming one name with ever new numbers grows neither.
    std::unordered_map<int64_t, std::string> lastKeys_;
    Keeping::KeptMap<int64_t, std::string> formerKeys_{StrangerKeeping::kept};
    void indexLastKeys();
    // The numbers `key` held before a change, each let go to the former ones once nothing holds it there.
    void letFormerNumbersGo(const std::string& key, std::initializer_list<std::optional<int64_t>> held);
    // Forgets the oldest strangers' numbers once they are well over the bound, buddies' never.
    void forgetOldStrangers();
    // The same for the session's numbers (this sign-on's and the identity check's) by the one keeping
    // rule: those of names on the list, or whose conversation is held, stay; of the rest the newest.
    void forgetOldNumbers();
    RecentKeys numbersOrder_;
    std::size_t numbersTrimmedAt_ = 0;
    // The number becomes the name's this sign-on and the installation's record of it; `checked` when
    // it is the identity check's, from whoever wrote under the name (`wasChecked` the check's before).
    void take(const std::string& name, int64_t number, bool checked,
              std::optional<int64_t> wasChecked = std::nullopt);
    // The installation's record of the number behind the name. A buddy's keeps the buddy's: the number
    // the list gives, or for one listed without, a number seen beside the name, never one that wrote.
    void keepKnown(const std::string& key, int64_t number, bool checked);
    // The number a buddy is known by: the list's, else the one kept from earlier runs.
    std::optional<int64_t> buddyNumber(const std::string& key) const;
    // Profiles the server sent that nobody asked for are kept under their name and number keys, the
    // most recent few; those asked for, and the member's own, stay.
    Keeping::MemberKeyed<std::set<std::string>> askedProfiles_;
    Keeping::KeptSet<std::string> unaskedProfiles_{2 * unaskedProfilesKept};
    Keeping::KeptMap<std::string, std::string> heard_{heardNames};
    void keepUnasked(const std::string& key);
    void eraseProfile(const std::string& key);
    // The lower-cased names of every group's members, worked out on the first presence after the
    // groups change: a flood of presences costs one look-up each, not a pass over the groups.
    std::optional<std::set<std::string>> groupedKeys_;
    // The buddies a presence added, for a name a group listed and the server's list didn't.
    Keeping::MemberKeyed<std::set<std::string>> addedByPresence_;
    // The block list's caseless name keys and numbers, made again on every change of the list, so that
    // every message from anyone is checked against it with one look-up.
    Keeping::ReplacedWhole<std::set<std::string>> blockedKeys_;
    Keeping::ReplacedWhole<std::set<int64_t>> blockedNumbers_;
    void indexBlocked();
};

} // namespace velmorin
