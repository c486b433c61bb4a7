/*
 * Carries a member's profile as plain data, with the table from fields() naming the key for each
 * data member. Earlier screen names nest inside it as records with a table of their own. The
 * optional members separate "not given" from an empty or false value, so code that reads a setting
 * must choose what absence means rather than dereference it directly.
 */
#pragma once
// A member's public profile, with the member's own privacy settings and earlier screen names.
#include "protocol/records/members/message_policy.hpp"
#include "protocol/records/outside_words.hpp"
#include "protocol/records/presence.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

// A screen name the member used before, and until when.
struct FormerName {
    OutsideWords name;
    int64_t until = 0;

    static constexpr auto fields() {
        return Fields{field("name", &FormerName::name), field("until", &FormerName::until)};
    }
};

struct Profile {
    OutsideWords name;
    int64_t number = 0;
    std::string avatar;
    Status status{};
    // An absent message and an empty one are different values, so test for presence before reading
    // the text.
    std::optional<OutsideWords> awayMessage;
    int64_t memberSince = 0;
    std::optional<int64_t> lastSeen;
    OutsideWords about;
    OutsideWords location;
    std::vector<std::string> interests;
    // The member's own settings; absent ones count as noted.
    std::optional<bool> hideLastSeen; // false
    // Unlike its neighbours, this one counts as true when absent, so value_or(false) would reverse
    // its meaning.
    std::optional<bool> searchable;   // true
    std::optional<bool> randomChat;   // false
    // Absent means no list was given; a present but empty list says that there are no names in it.
    std::optional<std::vector<FormerName>> formerNames;
    std::optional<bool> hideFormerNames; // false
    // Absence is a third state beside the two choices of MessagePolicy.
    std::optional<MessagePolicy> messagesFrom;
    std::optional<bool> requireAuthorization; // false
    std::optional<std::string> country;
    std::optional<std::string> icon;
    std::optional<bool> iconPending;
    // Offered as a link only when it is an https address.
    std::optional<std::string> page;
    std::optional<bool> newMember;
    std::optional<int64_t> newBadgeDays;

    static constexpr int64_t maximumAbout = 1024;
    static constexpr int64_t maximumLocation = 64;
    // Together with the next limit this allows at most 10 x 32 = 320 units of interest text. The
    // record itself applies neither limit.
    static constexpr int64_t maximumInterests = 10;
    static constexpr int64_t maximumInterestLength = 32;

    // The quoted keys are independent of the C++ names: renaming a data member leaves the carried
    // form alone, while changing a key changes it.
    static constexpr auto fields() {
        return Fields{
            field("name", &Profile::name),
            field("number", &Profile::number),
            field("avatar", &Profile::avatar),
            field("status", &Profile::status),
            field("awayMessage", &Profile::awayMessage),
            field("memberSince", &Profile::memberSince),
            field("lastSeen", &Profile::lastSeen),
            field("about", &Profile::about),
            field("location", &Profile::location),
            field("interests", &Profile::interests),
            field("hideLastSeen", &Profile::hideLastSeen),
            field("searchable", &Profile::searchable),
            field("randomChat", &Profile::randomChat),
            field("formerNames", &Profile::formerNames),
            field("hideFormerNames", &Profile::hideFormerNames),
            field("messagesFrom", &Profile::messagesFrom),
            field("requireAuthorization", &Profile::requireAuthorization),
            field("country", &Profile::country),
            field("icon", &Profile::icon),
            field("iconPending", &Profile::iconPending),
            field("page", &Profile::page),
            field("newMember", &Profile::newMember),
            field("newBadgeDays", &Profile::newBadgeDays),
        };
    }
};

} // namespace velmorin
