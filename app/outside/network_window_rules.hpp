#pragma once
// What the outside-network IM, info and add-buddy windows say and allow, decided without a widget, and
// the one text that names an outside conversation.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/records/date.hpp"
#include "oscar/session/aim_values.hpp"
#include "protocol/records/outside/network_account.hpp"

#include <QString>
#include <QUuid>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

// The account's upper-case UUID, "/", the buddy's key; built by MainWindowRules::outsideConversation.
struct NetworkTarget {
    std::optional<QUuid> accountID;
    std::string key;

    // Cut at the first slash; the rest, later slashes included, is the key. A first piece that is not a
    // hyphenated UUID, or a target beginning with a slash, names no account.
    static NetworkTarget split(std::string_view target);
};

struct NetworkConnectionState;

namespace NetworkIMRules {

inline constexpr std::string_view goneText = "That AIM account isn't in Settings → Accounts anymore.";

// Whether the account's server keeps IMs for this buddy while offline (NetworkConnection::keepsForOffline).
enum class OfflineIMs { notKept, kept };

// The buddy's state in one line, or the account's while it isn't online; `buddy` is none when the buddy
// is not on the buddy list. An offline buddy's line promises delivery only where the server keeps IMs.
// The account's name is the subtitle's, said once there.
std::string statusText(const NetworkConnectionState& state, OfflineIMs offline, const OSCARBuddy* buddy,
                       Date now);
Sentence subtitle(const std::string& status, const std::string& serviceName);
Sentence title(const std::string& displayName, const std::string& serviceName);
Sentence typingLine(const std::string& displayName);
// "Send" is enabled while the draft, trimmed of spaces and tabs, is not empty.
bool canSend(const QString& draft);
// Why Send is grey for a draft of white space alone.
inline constexpr std::string_view blankText = "Type something besides spaces to send it.";
// What a send sends: the draft trimmed of white space and line breaks; none when nothing is left.
std::optional<std::string> toSend(const QString& draft);

} // namespace NetworkIMRules

namespace NetworkInfoRules {

std::string presence(const OSCARInfo& info, Date now);
Sentence subtitle(const std::string& serviceName);
Sentence title(const std::string& displayName, const std::string& serviceName);
// "Warning level: 12%", only from 1.
std::optional<std::string> warning(int64_t level);

} // namespace NetworkInfoRules

namespace AddNetworkBuddyRules {

// The account's groups in server order, then the given group unless the account has it in any case.
std::vector<std::string> groupNames(const std::vector<OSCARGroup>& groups,
                                    const std::optional<std::string>& initial);
// The given group, else the first of the account's, else "".
std::string defaultGroup(const std::vector<OSCARGroup>& groups, const std::optional<std::string>& initial);
// Why Add is grey: nothing but spaces typed; none when the name can be sent.
std::optional<std::string_view> notYet(const QString& name);
inline constexpr std::string_view noNameText = "Type the buddy's screen name.";
// The group an add carries: none for "".
std::optional<std::string> groupToSend(const std::string& group);

} // namespace AddNetworkBuddyRules

} // namespace velmorin
