// The loopback server's profiles, renames, White Pages and Random Chat. Every member has a profile:
// one who never saved one has the empty profile of a new account, and is not listed until they do;
// a profile's privacy settings decide who is listed and who can be matched.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <algorithm>

namespace velmorin::testing {
namespace {

// Both sides are case folded before a plain substring search, so "ART" is found in "Martial arts".
// An empty part is found in every text.
bool mentions(const std::string& text, const std::string& part) {
    return unicode::caseFolded(text).find(unicode::caseFolded(part)) != std::string::npos;
}

} // namespace

// Starts from a copy of the saved profile, or an empty one, and then overwrites the fields that
// the account and its presence own. Whatever the saved profile holds in those fields is never
// shown, and changing the returned copy leaves the account as it was.
Profile LoopbackServer::profileOf(const Account& account) const {
    Profile profile = account.profile.value_or(Profile{});
    const Presence presence = presenceOf(account);
    profile.name = account.name;
    profile.number = account.number;
    profile.avatar = account.avatar;
    profile.memberSince = account.memberSince;
    profile.status = presence.status;
    profile.awayMessage = presence.awayMessage;
    // The account's own message settings (loopback_account.cpp) are what its profile says.
    profile.messagesFrom = account.messagesFrom.value_or(MessagePolicy::everyone);
    profile.requireAuthorization = account.requireAuthorization;
    return profile;
}

// Goes through profileOf rather than the saved profile, so that a list entry carries the same
// current name, number and status as the full profile.
MemberSummary LoopbackServer::summaryOf(const Account& account) const {
    const Profile profile = profileOf(account);
    return MemberSummary{.name = profile.name,
                         .number = profile.number,
                         .avatar = profile.avatar,
                         .status = profile.status,
                         .location = profile.location,
                         .interests = profile.interests,
                         .memberSince = profile.memberSince,
                         .country = profile.country,
                         .newMember = profile.newMember};
}

bool LoopbackServer::getProfile(Peer& peer, const Tag& tag, const client::GetProfile& message) {
    const Account* found = account(message.name);
    if (found == nullptr) {
        write(peer,
              server::Error{.message = "There's no member called " + message.name + ".",
                            .code = ErrorCode::noSuchUser},
              tag);
        return true;
    }
    Profile profile = profileOf(*found);
    // The records are compared by address. The resets act on the copy about to be sent, so the
    // other member's own settings stay in place.
    if (found != me(peer)) {
        // Another member's message settings are theirs.
        profile.messagesFrom.reset();
        profile.requireAuthorization.reset();
    }
    write(peer, server::ProfileMessage{.info = profile}, tag);
    return true;
}

bool LoopbackServer::setProfile(Peer& peer, const Tag& tag, const client::SetProfile& message) {
    Account* mine = me(peer);
    // Makes sure there is a saved profile to edit: value_or copies the old one, or an empty one,
    // before emplace replaces it. Even a message that sets nothing leaves a profile behind, and
    // with it the member can turn up in searchMembers.
    Profile& profile = mine->profile.emplace(mine->profile.value_or(Profile{}));
    // Copies a value only when the message carries one, so a field left out keeps what was saved
    // earlier.
    auto take = [](auto& field, const auto& value) {
        if (value) {
            field = *value;
        }
    };
    take(profile.about, message.about);
    take(profile.location, message.location);
    take(profile.interests, message.interests);
    // The settings from here on are assigned as optionals, so the check matters: without it, a
    // message that leaves one out would erase the earlier choice.
    if (message.hideLastSeen)
        profile.hideLastSeen = message.hideLastSeen;
    if (message.searchable)
        profile.searchable = message.searchable;
    if (message.randomChat)
        profile.randomChat = message.randomChat;
    if (message.hideFormerNames)
        profile.hideFormerNames = message.hideFormerNames;
    // This setting and the next are written to the account, not the profile, because profileOf
    // fills the profile's fields from the account each time.
    if (message.messagesFrom)
        mine->messagesFrom = message.messagesFrom;
    if (message.requireAuthorization)
        mine->requireAuthorization = *message.requireAuthorization;
    // Leaving the country out keeps it, while an empty string clears it.
    if (message.country) {
        profile.country = message.country->empty() ? std::nullopt : message.country;
    }
    if (message.newBadgeDays)
        profile.newBadgeDays = message.newBadgeDays;
    write(peer, server::ProfileMessage{.info = profileOf(*mine)}, tag);
    return true;
}

bool LoopbackServer::rename(Peer& peer, const Tag& tag, const client::Rename& message) {
    Account* mine = me(peer);
    // A copy, because moveAccount overwrites the account's name and the answer still has to give
    // the old one.
    const std::string from = mine->name;
    // Finding the member's own record is no clash, which lets a member change just the capitals of
    // their name.
    if (const Account* other = account(message.name); other != nullptr && other != mine) {
        write(peer, server::Error{.message = "That name is taken."}, tag);
        return true;
    }
    // `mine` is still valid afterwards, since the record is moved between keys without being
    // copied.
    moveAccount(from, message.name);
    write(peer, server::Renamed{.number = mine->number, .from = from, .to = message.name}, tag);
    return true;
}

// Needs an account under `from`, because an empty node has no key to set, and `to` must be free or
// belong to the same account, because otherwise the insert would not take the node back. rename
// checks the new name first.
void LoopbackServer::moveAccount(const std::string& from, const std::string& to) {
    // The record keeps its place in memory under its new key, so that tests holding it see the change.
    auto node = accounts_.extract(unicode::lowercased(from));
    node.key() = unicode::lowercased(to);
    node.mapped().name = to;
    accounts_.insert(std::move(node));
    // Buddy lists hold names, not references to accounts, so each one has to be rewritten or it
    // would go on pointing at the old name.
    for (auto& [key, other] : accounts_) {
        for (std::string& buddy : other.buddies) {
            if (unicode::caseInsensitiveEqual(buddy, from)) {
                buddy = to;
            }
        }
    }
    // A signed-on connection also knows its member by name and has to follow, or it would be left
    // with a name that has no account.
    for (auto& other : peers_) {
        if (other->member && unicode::caseInsensitiveEqual(*other->member, from)) {
            other->member = to;
        }
    }
}

bool LoopbackServer::searchMembers(Peer& peer, const Tag& tag, const client::SearchMembers& message) {
    server::SearchResults results;
    for (const auto& [key, member] : accounts_) {
        // A profile that never set `searchable` is listed; it takes an explicit false to hide it.
        if (!member.profile || member.profile->searchable == false) {
            continue;
        }
        const Profile profile = profileOf(member);
        // An empty search text matches everyone, which leaves the online and country filters to do
        // the choosing.
        const bool matches =
            message.text.empty() || mentions(utf8Of(profile.name), message.text) ||
            mentions(utf8Of(profile.location), message.text) ||
            std::any_of(profile.interests.begin(), profile.interests.end(),
                        [&](const std::string& interest) { return mentions(interest, message.text); });
        const bool online = profile.status != Status::offline;
        // With no country asked for, all pass. With one given, a profile that has no country does
        // not match.
        const bool country = !message.country || profile.country == message.country;
        if (!matches || (message.onlineOnly == true && !online) || !country) {
            continue;
        }
        // Checked when a further match turns up, not when the page fills, so `more` is set only if
        // something was really left out. Exactly one page of matches leaves it unset.
        if (static_cast<int64_t>(results.list.size()) == MemberSummary::pageSize) {
            results.more = true;
            break;
        }
        results.list.push_back(summaryOf(member));
    }
    write(peer, results, tag);
    return true;
}

// Offers the first suitable member in the order of `accounts_`, so the same state gives the same
// partner each time.
bool LoopbackServer::randomPartner(Peer& peer, const Tag& tag, const client::RandomPartner& message) {
    const Account* mine = me(peer);
    for (const auto& [key, member] : accounts_) {
        // The default is the reverse of the one for searching: a member can be matched only after
        // turning Random Chat on, and must be signed on as well.
        if (&member == mine || !member.profile || member.profile->randomChat != true ||
            !isSignedOn(member.name)) {
            continue;
        }
        const auto& interests = member.profile->interests;
        // The whole interest has to be equal, apart from case. Asking for "art" does not find
        // "martial arts", though searchMembers would.
        if (message.interest &&
            std::none_of(interests.begin(), interests.end(), [&](const std::string& interest) {
                return unicode::caseInsensitiveEqual(interest, *message.interest);
            })) {
            continue;
        }
        write(peer, server::Partner{.member = summaryOf(member)}, tag);
        return true;
    }
    write(peer, server::Error{.message = "Nobody's around for Random Chat right now. Try again in a bit."},
          tag);
    return true;
}

} // namespace velmorin::testing
