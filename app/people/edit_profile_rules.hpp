#pragma once
// The profile editor's rules: the form filled from a profile, the interests line split into a list,
// the newcomer-badge rule, the about counter and when the rename and save buttons work.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/records/date.hpp"
#include "protocol/records/members/profile.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::EditProfileRules {

struct Form {
    std::string about;
    std::string location;
    // The interests as one comma-separated line.
    std::string interests;
    bool showLastSeen = true;
    bool searchable = true;
    bool randomChat = false;
    bool hideFormerNames = false;
    std::string country;
    int64_t badgeDays = 7;

    bool operator==(const Form&) const = default;
};

// Absent settings count as their defaults: last seen shown, listed, no Random Chat, former names shown.
Form from(const Profile& profile);
// Cut at every comma, blanks trimmed from each piece, empty and blank-only pieces dropped.
std::vector<std::string> interests(const std::string& line);
// The badge length is offered and sent only for a profile that carries one, on an account younger
// than three weeks.
bool badgeRule(const Profile* mine, Date now);
// The about text's length in characters, "12/1024"; over the limit it turns red and Save stops.
std::string aboutCount(const std::string& about);
bool aboutTooLong(const std::string& about);
// Enabled for a trimmed name that differs from the current one, case included.
bool canRename(const std::string& typed, const std::string& screenName, bool renaming);
bool canSave(const std::string& about, bool saving);
// Why "Change Screen Name" and "Save" are grey, or nothing while they can be pressed.
std::optional<std::string_view> renameNotYet(const std::string& typed, const std::string& screenName,
                                             bool renaming);
std::optional<std::string_view> saveNotYet(const std::string& about, bool saving);
// "You're now Ada L.", the name an outside piece.
Sentence renamed(const std::string& name);
Account::ProfileDraft draft(const Form& form, bool badgeRuleHolds);

} // namespace velmorin::EditProfileRules
