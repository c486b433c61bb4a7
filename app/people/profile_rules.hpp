#pragma once
// What the profile window says, decided without a widget: its title and state, the status line, the
// dates, which facts and actions it offers, and the report it hands on.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/reports/report_target.hpp"
#include "clientkit/session/records/date.hpp"
#include "protocol/records/members/profile.hpp"
#include "protocol/records/presence.hpp"

#include <optional>
#include <string>

namespace velmorin::ProfileRules {

// The window's key: the opener's text in lower case, so that a mixed-case opener finds what the
// session files under the lower-cased name.
std::string key(const std::string& opened);
// The window opened on an account by its number ("#1005", for a conversation with an account the
// name no longer leads to: the server gives profiles by name), and the number such a window shows.
std::string numberKey(int64_t number);
std::optional<int64_t> openedNumber(const std::string& opened);
// Why a window opened by number shows no profile the client doesn't hold already.
std::string unavailableByNumber(int64_t number);
// "<name or key>: Info".
Sentence title(const Profile* profile, const std::string& key);
// "Vel #<n>" only with a profile.
std::optional<std::string> subtitle(const Profile* profile);

enum class Shows { profile, noProfile, loading };
// A loaded profile wins, also over a later failed reload; then the error; else the spinner.
Shows shows(bool hasProfile, bool hasError);

struct StatusLine {
    enum class Tone { orange, yellow, secondary, green };
    // An away message is an outside piece of it.
    Sentence text;
    std::string symbol;
    Tone tone = Tone::green;
    // "Last seen": the exact moment, for the help text.
    std::optional<int64_t> exactly;
};

// `buddy`: the presence when the member is a buddy. `locale` names the language of relative times.
StatusLine status(const Profile& profile, const Presence* buddy, Date now, const std::string& locale);
// "3 hours ago", "yesterday": the largest whole unit, named where the language has a word for it.
std::string relative(int64_t at, Date now, const std::string& locale);
// "March 2024".
std::string monthAndYear(int64_t at, const std::string& locale);
// "Member since March 2024"; nothing for a zero time, which says the server does not know.
std::optional<std::string> memberSince(int64_t at, const std::string& locale);
// The long date with the short time, for help texts.
std::string longDateTime(int64_t at, const std::string& locale);

// The facts that depend on more than one record.
bool isOwn(const Profile& profile, const std::string& screenName);
bool showsClassicBadge(const Profile& profile, const Presence* buddy);
bool showsHeadToHead(const Profile& profile, bool own, bool host);
// The page as a link: only a valid https address.
std::optional<std::string> pageLink(const std::optional<std::string>& page);
// The about text, or the placeholder (second: shown in the secondary colour).
std::pair<std::string, bool> about(const Profile& profile, bool own);
std::string blockItem(const std::string& name, bool blocked);
Sentence reportItem(const std::string& name);
ReportTarget report(const std::string& name, std::vector<ReportedLine> evidence);
// The region's name in the member's language, the code itself when it has none.
std::string countryName(const std::string& code);

} // namespace velmorin::ProfileRules
