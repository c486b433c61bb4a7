#include "clientkit/session/models/buddy_list.hpp"

#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/session_services.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/caseless_key.hpp"
#include "protocol/wire/messages/server/buddy_list.hpp"
#include "protocol/wire/messages/server/people.hpp"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <set>

namespace velmorin {
namespace {

constexpr std::string_view knownNumbersKey = "knownNumbers";

} // namespace

BuddyList::BuddyList(ChatClient& session, UserDefaults& defaults, std::shared_ptr<SoundPlayer> sounds,
                     QObject* parent)
    : QObject(parent), session_(session), defaults_(defaults), sounds_(std::move(sounds)) {
    state_.knownNumbers = defaults_.integerMap(knownNumbersKey).value_or(KeyedNumber{});
    for (const auto& [key, number] : state_.knownNumbers) {
        knownByTurn_.emplace(turn_, key);
        knownTurns_.emplace(key, turn_++);
    }
    indexLastKeys();
    connect(this, &BuddyList::numbersChanged, this, &BuddyList::indexLastKeys);
    // Every change of the groups comes through this signal, also their end by lifetime.
    connect(this, &BuddyList::groupsChanged, this, [this] { groupedKeys_.reset(); });
    // So does every change of the block list; connected first, the index is whole before anyone hears.
    connect(this, &BuddyList::blockedChanged, this, &BuddyList::indexBlocked);
    // What is unsaved is written at the end, whether the session goes first or the application.
    if (QCoreApplication::instance() != nullptr) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &BuddyList::saveKnownNumbers);
    }
    // A whole replacement (sign-off) starts the profiles afresh.
    connect(this, &BuddyList::profilesChanged, this, [this] {
        askedProfiles_.clear();
        unaskedProfiles_.clear();
    });
}

BuddyList::~BuddyList() {
    saveKnownNumbers();
}

const std::vector<Lived<BuddyList>>& BuddyList::lifetimes() {
    static const std::vector<Lived<BuddyList>> table{
        lived<&State::buddies>(Lifetime::signOn, &BuddyList::buddiesChanged),
        lived<&State::groups>(Lifetime::signOn, &BuddyList::groupsChanged),
        lived<&State::profiles>(Lifetime::signOn, &BuddyList::profilesChanged),
        lived<&State::profileErrors>(Lifetime::signOn, &BuddyList::profileErrorsChanged),
        lived<&State::blocked>(Lifetime::signOn, &BuddyList::blockedChanged),
        lived<&State::buddyRequests>(Lifetime::signOn, &BuddyList::buddyRequestsChanged),
        lived<&State::numbers>(Lifetime::signOn, &BuddyList::numbersChanged),
        lived<&State::knownNumbers>(Lifetime::installation, &BuddyList::knownNumbersChanged),
        lived<&State::checkedNumbers>(Lifetime::account, &BuddyList::numbersChanged),
    };
    return table;
}

std::optional<std::string> BuddyList::shownName(const std::string& key) const {
    const auto found = state_.buddies.find(key);
    return found != state_.buddies.end() ? std::optional(utf8Of(found->second.name)) : std::nullopt;
}

std::optional<std::string> BuddyList::spelling(const std::string& key) const {
    if (auto shown = shownName(key)) {
        return shown;
    }
    if (const auto profile = state_.profiles.find(key); profile != state_.profiles.end()) {
        return utf8Of(profile->second.name);
    }
    const std::string* heard = heard_.find(key);
    return heard != nullptr ? std::optional(*heard) : std::nullopt;
}

void BuddyList::hearName(const std::string& name) {
    const std::string key = unicode::lowercased(name);
    heard_.put(key, name);
}

std::optional<int64_t> BuddyList::number(const std::string& key) const {
    if (const auto found = state_.numbers.find(key); found != state_.numbers.end()) {
        return found->second;
    }
    const auto checked = state_.checkedNumbers.find(key);
    return checked != state_.checkedNumbers.end() ? std::optional(checked->second) : std::nullopt;
}

std::optional<int64_t> BuddyList::knownNumber(const std::string& key) const {
    const auto found = state_.knownNumbers.find(key);
    return found != state_.knownNumbers.end() ? std::optional(found->second) : std::nullopt;
}

std::optional<int64_t> BuddyList::buddyNumber(const std::string& key) const {
    const auto buddy = state_.buddies.find(key);
    return buddy != state_.buddies.end() && buddy->second.number ? buddy->second.number : knownNumber(key);
}

std::optional<int64_t> BuddyList::accountOf(const std::string& key) const {
    if (const std::optional<int64_t> buddy = buddyNumber(key)) {
        return buddy;
    }
    return number(key);
}

const Profile* BuddyList::profileOf(const std::string& key) const {
    const auto found = state_.profiles.find(key);
    if (found == state_.profiles.end()) {
        return nullptr;
    }
    // Filed under its own number, a profile is that account's.
    if (std::to_string(found->second.number) == key) {
        return &found->second;
    }
    const std::optional<int64_t> account = accountOf(key);
    if (!account || *account == found->second.number) {
        return &found->second;
    }
    // Another account's came under the name since: the account's own, kept under its number, stands.
    const auto own = state_.profiles.find(std::to_string(*account));
    return own != state_.profiles.end() ? &own->second : nullptr;
}

std::optional<std::string> BuddyList::lastKeyOf(int64_t number) const {
    if (const auto found = lastKeys_.find(number); found != lastKeys_.end()) {
        return found->second;
    }
    if (const std::string* former = formerKeys_.find(number)) {
        return *former;
    }
    return std::nullopt;
}

void BuddyList::letFormerNumbersGo(const std::string& key,
                                   std::initializer_list<std::optional<int64_t>> held) {
    const auto holds = [&](const KeyedNumber& numbers, int64_t number) {
        const auto found = numbers.find(key);
        return found != numbers.end() && found->second == number;
    };
    for (const std::optional<int64_t>& former : held) {
        if (!former || holds(state_.numbers, *former) || holds(state_.checkedNumbers, *former) ||
            holds(state_.knownNumbers, *former)) {
            continue;
        }
        if (const auto last = lastKeys_.find(*former); last != lastKeys_.end() && last->second == key) {
            formerKeys_.put(*former, key);
            lastKeys_.erase(last);
        }
    }
}

void BuddyList::indexLastKeys() {
    lastKeys_.clear();
    formerKeys_.clear();
    for (const auto& [turn, key] : knownByTurn_) {
        if (const auto known = state_.knownNumbers.find(key); known != state_.knownNumbers.end()) {
            lastKeys_.insert_or_assign(known->second, key);
        }
    }
    for (const auto& [key, number] : state_.numbers) {
        lastKeys_.try_emplace(number, key);
    }
    for (const auto& [key, number] : state_.checkedNumbers) {
        lastKeys_.try_emplace(number, key);
    }
}

bool BuddyList::isBlocked(const std::string& name) const {
    if (state_.blocked.empty()) {
        return false;
    }
    // A block is of a member: once the name's holder is known, their number decides, so a newcomer
    // under a blocked member's old name is not blocked, and the blocked member's new name is.
    if (const auto holder = number(unicode::lowercased(name))) {
        return blockedNumbers_.contains(*holder);
    }
    return blockedKeys_.contains(unicode::caselessKey(name));
}

bool BuddyList::isBlockedNumber(int64_t number) const {
    return blockedNumbers_.contains(number);
}

void BuddyList::indexBlocked() {
    blockedKeys_.clear();
    blockedNumbers_.clear();
    for (const BlockedMember& member : state_.blocked) {
        blockedKeys_.insert(unicode::caselessKey(utf8Of(member.name)));
        blockedNumbers_.insert(member.number);
    }
}

void BuddyList::apply(const server::Buddies& message) {
    Buddies buddies;
    for (const Presence& presence : message.list) {
        // A later entry under the same key wins.
        buddies.insert_or_assign(unicode::lowercased(utf8Of(presence.name)), presence);
    }
    addedByPresence_.clear();
    setBuddies(buddies);
    for (const Presence& presence : message.list) {
        if (presence.number) {
            remember(utf8Of(presence.name), *presence.number);
        }
    }
}

void BuddyList::apply(const server::BuddyGroups& message) {
    setGroups(message.list);
    // A name that only a group listed, and that a presence then added, is no buddy once no group lists
    // it: kept, a server changing its groups to new names, each with a presence, would grow the list.
    std::vector<std::string> ungrouped;
    for (const std::string& key : addedByPresence_) {
        if (!isGrouped(key)) {
            ungrouped.push_back(key);
        }
    }
    if (ungrouped.empty()) {
        return;
    }
    Buddies buddies = state_.buddies;
    for (const std::string& key : ungrouped) {
        addedByPresence_.erase(key);
        buddies.erase(key);
    }
    setBuddies(buddies);
}

bool BuddyList::isListed(const std::string& key) {
    return state_.buddies.contains(key) || isGrouped(key);
}

bool BuddyList::isGrouped(const std::string& key) {
    if (!groupedKeys_) {
        groupedKeys_.emplace();
        for (const BuddyGroup& group : state_.groups) {
            for (const std::string& member : group.members) {
                groupedKeys_->insert(unicode::lowercased(member));
            }
        }
    }
    return groupedKeys_->contains(key);
}

void BuddyList::apply(const server::PresenceMessage& message) {
    const Presence& buddy = message.buddy;
    const std::string key = unicode::lowercased(utf8Of(buddy.name));
    // Buddies join the list through the server's list or groups, never through a presence: one for a
    // name the member never listed would grow the list, the numbers and the settings without end.
    if (!isListed(key)) {
        if (buddy.number) {
            emit holderSeen(utf8Of(buddy.name), *buddy.number);
        }
        return;
    }
    // Another account under a buddy's name is not the buddy: its presence leaves the entry (the
    // number the list gives, which the windows compare a conversation's with) as it was. A buddy listed
    // without a number is the account kept for the name from earlier runs; only with none is the first
    // presence's number taken for theirs.
    if (const std::optional<int64_t> listed = buddyNumber(key);
        buddy.number && listed && *listed != *buddy.number) {
        emit holderSeen(utf8Of(buddy.name), *buddy.number);
        return;
    }
    // Changed in place: a presence costs the same however long the list is.
    const auto [entry, added] = state_.buddies.try_emplace(key, buddy);
    if (added) {
        addedByPresence_.insert(key);
    }
    const bool wasOff = added || entry->second.status == Status::offline;
    const bool same = !added && entry->second == buddy;
    entry->second = buddy;
    // Once the entry holds the number, so that it is kept as the buddy's.
    if (buddy.number) {
        remember(utf8Of(buddy.name), *buddy.number);
    }
    if (same) {
        return;
    }
    emit buddyChanged(key);
    const bool isOff = buddy.status == Status::offline;
    if (wasOff && !isOff) {
        sounds_->play(SoundEvent::doorOpen);
    } else if (!wasOff && isOff) {
        sounds_->play(SoundEvent::doorClose);
    }
}

void BuddyList::apply(const server::ProfileMessage& message) {
    const std::string byName = unicode::lowercased(utf8Of(message.info.name));
    const std::string byNumber = std::to_string(message.info.number);
    const auto before = state_.profiles.find(byName);
    const std::optional<int64_t> earlier =
        before != state_.profiles.end() ? std::optional(before->second.number) : std::nullopt;
    state_.profiles.insert_or_assign(byName, message.info);
    state_.profiles.insert_or_assign(byNumber, message.info);
    emit profileChanged(byName);
    emit profileChanged(byNumber);
    const bool mine = byName == unicode::lowercased(session_.account().screenName());
    if (!askedProfiles_.contains(byName) && !askedProfiles_.contains(byNumber) && !mine) {
        keepUnasked(byName);
        keepUnasked(byNumber);
        return;
    }
    // A name that stays keeps the profile under its newest number; one under an earlier number the
    // name isn't known for was the server's choice, and may have been new each time: it goes as the
    // unasked do.
    const std::optional<int64_t> known = mine ? session_.account().state().accountNumber : accountOf(byName);
    if (earlier && *earlier != message.info.number && earlier != known &&
        !askedProfiles_.contains(std::to_string(*earlier))) {
        keepUnasked(std::to_string(*earlier));
    }
}

void BuddyList::keepUnasked(const std::string& key) {
    unaskedProfiles_.insert(key, [this](const std::string& oldest) {
        if (!askedProfiles_.contains(oldest)) {
            eraseProfile(oldest);
        }
    });
}

void BuddyList::eraseProfile(const std::string& key) {
    if (state_.profiles.erase(key) > 0) {
        emit profileChanged(key);
    }
}

void BuddyList::apply(const server::Blocked& message) {
    setBlocked(message.list);
}

void BuddyList::apply(const server::BuddyRequests& message) {
    std::set<int64_t> known;
    for (const BuddyRequest& request : state_.buddyRequests) {
        known.insert(request.number);
    }
    const bool hasNew =
        std::any_of(message.list.begin(), message.list.end(),
                    [&](const BuddyRequest& request) { return !known.contains(request.number); });
    setBuddyRequests(message.list);
    if (hasNew) {
        sounds_->play(SoundEvent::imReceived);
    }
}

void BuddyList::remember(const std::string& name, int64_t number) {
    const std::string key = unicode::lowercased(name);
    if (const std::optional<int64_t> held = this->number(key); held && *held != number) {
        emit holderSeen(name, number);
        // The conversation stays with whom a message turned it to, but the buddy is still the buddy.
        if (state_.buddies.contains(key)) {
            keepKnown(key, number, false);
        }
        return;
    }
    take(name, number, false);
}

void BuddyList::rememberChecked(const std::string& name, int64_t number) {
    // Only a decision outlives the sign-on: a number merely seen beside a name is taken afresh from
    // the next sign-on's list.
    const std::string key = unicode::lowercased(name);
    const auto former = state_.checkedNumbers.find(key);
    const std::optional<int64_t> wasChecked =
        former != state_.checkedNumbers.end() ? std::optional(former->second) : std::nullopt;
    state_.checkedNumbers.insert_or_assign(key, number);
    take(name, number, true, wasChecked);
}

void BuddyList::take(const std::string& name, int64_t number, bool checked,
                     std::optional<int64_t> wasChecked) {
    const std::string key = unicode::lowercased(name);
    lastKeys_.insert_or_assign(number, key);
    emit holderSeen(name, number);
    std::optional<int64_t> was;
    if (const auto [entry, added] = state_.numbers.try_emplace(key, number);
        added || entry->second != number) {
        was = added ? std::nullopt : std::optional(entry->second);
        entry->second = number;
        emit numberChanged(key);
    }
    const std::optional<int64_t> wasKnown = knownNumber(key);
    keepKnown(key, number, checked);
    letFormerNumbersGo(key, {was, wasChecked, wasKnown});
    numbersOrder_.use(key);
    forgetOldNumbers();
}

void BuddyList::forgetOldNumbers() {
    const std::size_t kept = StrangerKeeping::kept + state_.buddies.size();
    if (numbersOrder_.size() <= std::max(kept + StrangerKeeping::kept / 4, numbersTrimmedAt_)) {
        return;
    }
    const Conversations& talks = session_.conversations();
    // Each key is looked at once a pass, the oldest first; a listed name's, or one whose conversation is
    // held, goes to the newest end and stays.
    for (std::size_t looked = numbersOrder_.size(); looked > 0 && numbersOrder_.size() > kept; --looked) {
        const std::string oldest = *numbersOrder_.takeOldest();
        if (isListed(oldest) || talks.state().conversations.contains(oldest) || talks.waits(oldest) ||
            talks.holdsPacked(oldest)) {
            numbersOrder_.use(oldest);
            continue;
        }
        const std::optional<int64_t> held = number(oldest);
        const bool erased = (state_.numbers.erase(oldest) + state_.checkedNumbers.erase(oldest)) > 0;
        if (const auto last = held ? lastKeys_.find(*held) : lastKeys_.end();
            last != lastKeys_.end() && last->second == oldest && !knownNumber(oldest)) {
            lastKeys_.erase(last);
        }
        if (erased) {
            emit numberChanged(oldest);
        }
    }
    // Those that stay are not looked at again until as many again are new: a flood costs a pass per quarter.
    numbersTrimmedAt_ = numbersOrder_.size() + StrangerKeeping::kept / 4;
}

void BuddyList::keepKnown(const std::string& key, int64_t number, bool checked) {
    // What outlives the run is the account the name is known for: for a buddy, never a number that
    // merely wrote under the name, which a restart would otherwise take for the buddy and warn of the
    // buddy as the different account.
    if (const auto buddy = state_.buddies.find(key);
        buddy != state_.buddies.end() && (buddy->second.number ? *buddy->second.number != number : checked)) {
        return;
    }
    const auto [turn, met] = knownTurns_.try_emplace(key, turn_);
    if (!met) {
        knownByTurn_.erase(turn->second);
        turn->second = turn_;
    }
    knownByTurn_.emplace(turn_++, key);
    const auto [known, added] = state_.knownNumbers.try_emplace(key, number);
    if (!added && known->second == number) {
        return;
    }
    known->second = number;
    forgetOldStrangers();
    emit knownNumbersChanged();
    // A flood of numbered presences or strangers' IMs writes the settings once per interval.
    if (!std::exchange(knownNumbersUnsaved_, true)) {
        QTimer::singleShot(knownNumbersSaveInterval, this, [this] { saveKnownNumbers(); });
    }
}

void BuddyList::forgetOldStrangers() {
    const std::size_t kept = rememberedStrangers + state_.buddies.size();
    if (state_.knownNumbers.size() <= kept + rememberedStrangers / 4) {
        return;
    }
    for (auto oldest = knownByTurn_.begin();
         oldest != knownByTurn_.end() && state_.knownNumbers.size() > kept;) {
        if (isListed(oldest->second)) {
            ++oldest;
            continue;
        }
        if (const auto known = state_.knownNumbers.find(oldest->second); known != state_.knownNumbers.end()) {
            if (const auto last = lastKeys_.find(known->second);
                last != lastKeys_.end() && last->second == oldest->second && !number(oldest->second)) {
                lastKeys_.erase(last);
            }
            state_.knownNumbers.erase(known);
        }
        knownTurns_.erase(oldest->second);
        oldest = knownByTurn_.erase(oldest);
    }
}

void BuddyList::saveKnownNumbers() {
    if (std::exchange(knownNumbersUnsaved_, false)) {
        defaults_.set(knownNumbersKey, state_.knownNumbers);
    }
}

void BuddyList::storeProfile(const std::string& key, const Profile& profile) {
    state_.profiles.insert_or_assign(key, profile);
    emit profileChanged(key);
}

void BuddyList::setProfileError(const std::string& key, std::optional<std::string> error) {
    const auto found = state_.profileErrors.find(key);
    if (!error) {
        if (found != state_.profileErrors.end()) {
            state_.profileErrors.erase(found);
            emit profileErrorsChanged();
        }
        return;
    }
    if (found != state_.profileErrors.end() && found->second == *error) {
        return;
    }
    state_.profileErrors.insert_or_assign(key, std::move(*error));
    emit profileErrorsChanged();
}

void BuddyList::dropBuddy(const std::string& name) {
    const std::string key = unicode::lowercased(name);
    if (state_.buddies.erase(key) > 0) {
        emit buddyChanged(key);
    }
}

void BuddyList::dropBuddyRequest(int64_t number) {
    if (std::erase_if(state_.buddyRequests,
                      [&](const BuddyRequest& entry) { return entry.number == number; }) > 0) {
        emit buddyRequestsChanged();
    }
}

std::optional<std::vector<std::string>> BuddyList::swapGroup(const std::string& name, int64_t offset) {
    auto& groups = state_.groups;
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [&](const BuddyGroup& group) { return group.name == name; });
    if (found == groups.end()) {
        return std::nullopt;
    }
    const auto from = static_cast<int64_t>(found - groups.begin());
    const int64_t to = from + offset;
    if (to < 0 || to >= static_cast<int64_t>(groups.size())) {
        return std::nullopt;
    }
    std::swap(groups[static_cast<std::size_t>(from)], groups[static_cast<std::size_t>(to)]);
    emit groupsChanged();
    std::vector<std::string> names;
    names.reserve(groups.size());
    for (const BuddyGroup& group : groups) {
        names.push_back(utf8Of(group.name));
    }
    return names;
}

void BuddyList::dropDeclined(const std::string& name) {
    dropBuddy(name);
    bool dropped = false;
    for (BuddyGroup& group : state_.groups) {
        dropped |= std::erase_if(group.members, [&](const std::string& member) {
                       return unicode::caseInsensitiveEqual(member, name);
                   }) > 0;
    }
    if (dropped) {
        emit groupsChanged();
    }
}

BuddyList::RenameReach BuddyList::renameReach(int64_t number, const std::string& key) const {
    const auto buddy = state_.buddies.find(key);
    const std::optional<int64_t> listed = buddy != state_.buddies.end() ? buddy->second.number : std::nullopt;
    const std::optional<int64_t> held = this->number(key);
    // A buddy listed without a number is the account remembered for the name from earlier runs, or with
    // none whoever the name leads to: never an account that only wrote under the name this run. A name
    // not yet led anywhere by a message is with the buddy listed under it.
    const std::optional<int64_t> remembered =
        buddy != state_.buddies.end() ? this->buddyNumber(key) : std::nullopt;
    const std::optional<int64_t> buddyNumber = listed ? listed : remembered ? remembered : held;
    const std::optional<int64_t> talkNumber = held ? held : listed;
    RenameReach reach{.buddy = !buddyNumber || *buddyNumber == number,
                      .talk = !talkNumber || *talkNumber == number};
    if (!reach.buddy) {
        reach.other = buddyNumber;
    } else if (!reach.talk) {
        reach.other = talkNumber;
    }
    return reach;
}

void BuddyList::rename(int64_t number, const std::string& from, const std::string& to,
                       const RenameReach& reach) {
    const std::string oldKey = unicode::lowercased(from);
    const std::string newKey = unicode::lowercased(to);
    if (reach.buddy) {
        if (auto buddy = state_.buddies.extract(oldKey)) {
            buddy.mapped().name = to;
            state_.buddies.insert_or_assign(newKey, std::move(buddy.mapped()));
            emit buddyChanged(oldKey);
            if (newKey != oldKey) {
                emit buddyChanged(newKey);
            }
        }
        bool regrouped = false;
        for (BuddyGroup& group : state_.groups) {
            for (std::string& member : group.members) {
                if (unicode::caseInsensitiveEqual(member, from) && member != to) {
                    member = to;
                    regrouped = true;
                }
            }
        }
        if (regrouped) {
            emit groupsChanged();
        }
    }
    // The old name is no longer this member's: whoever writes under it next is another account.
    if (newKey != oldKey) {
        bool forgotten = false;
        for (KeyedNumber* held : {&state_.numbers, &state_.checkedNumbers}) {
            if (const auto found = held->find(oldKey); found != held->end() && found->second == number) {
                held->erase(found);
                forgotten = true;
            }
        }
        if (forgotten) {
            emit numberChanged(oldKey);
        }
    }
    // The block follows the member to the new name, which the list shows and an unblock sends.
    std::vector<BlockedMember> blocked = state_.blocked;
    bool reblocked = false;
    for (BlockedMember& member : blocked) {
        if (member.number == number && member.name != to) {
            member.name = to;
            reblocked = true;
        }
    }
    if (reblocked) {
        setBlocked(blocked);
    }
    // The profile under the name is of whoever the name leads to.
    if (reach.talk) {
        eraseProfile(oldKey);
    }
    eraseProfile(std::to_string(number));
    rememberChecked(to, number);
}

void BuddyList::forgetProfile(const std::string& key) {
    eraseProfile(key);
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_buddy_list.cpp"
