#pragma once
// What the White Pages and Random Chat say, decided without a widget: a member row's dot and second
// line, which panel the results area shows, and the Random Chat texts.
#include "protocol/records/members/member_summary.hpp"
#include "protocol/records/members/profile.hpp"

#include <optional>
#include <string>

namespace velmorin::FindPeopleRules {

enum class Dot { orange, grey, green };
// Away orange, offline grey, online and idle alike green.
Dot dot(Status status);
// Location and the first four interests, each left out when empty, joined by " · "; empty for none.
std::string secondLine(const MemberSummary& member);

enum class Panel { cantSearch, nobodyFound, nobodyListed, list };
struct Results {
    bool error = false;
    bool searched = false;
    bool empty = true;
    // The trimmed text of the search that answered.
    std::string searchedFor;
    std::string country;
    bool onlineOnly = false;
};
Panel panel(const Results& results);
std::string moreNote();
// "Matched with <avatar> <name>!"
std::string matched(const MemberSummary& partner);
// Only when the member's own profile is known and says no to Random Chat.
bool showsRandomChatHint(const Profile* own);

} // namespace velmorin::FindPeopleRules
