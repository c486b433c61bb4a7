#pragma once
// What the outside networks' parts of the buddy list say, decided without a widget: the network bar's
// chips, lights, sentences and menus, the status row's countdown, the outside-account blocks at the end
// of the list, an outside buddy's row and its menu.
#include "app/buddylist/menu_item.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/outside/network_connection.hpp"
#include "clientkit/session/records/date.hpp"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class NetworkConnection;

// The light at the head of a chip, one per state.
enum class ConnectionLook { online, away, invisible, connecting, failed, offline };

// Trims for the outside-network texts. "Spaces" are the Unicode space separators and the tab; line
// breaks are left. "White space" adds the line breaks.
namespace OutsideText {
QString trimmedSpaces(const QString& text);
QString trimmedWhiteSpace(const QString& text);
std::string trimmedSpaces(const std::string& text);
std::string trimmedWhiteSpace(const std::string& text);
} // namespace OutsideText

namespace NetworkBarRules {

// What the main service's chip shows of the session.
struct VelmorinFacts {
    bool reconnecting = false;
    bool invisible = false;
    bool away = false;
    std::string screenName;
    // The main session's away message as the outside-networks store keeps it.
    std::optional<std::string> awayMessage;
};
struct VelmorinChip {
    ConnectionLook look;
    std::string sentence;
    std::string tooltip;
};
VelmorinChip velmorinChip(const VelmorinFacts& facts);

// The service name, unless two or more of the active connections share it: then the screen name.
std::string label(const NetworkConnection& connection, const std::vector<NetworkConnection*>& among);
std::string label(const std::string& serviceName, const std::string& screenName,
                  const std::vector<std::string>& serviceNames);

ConnectionLook look(const NetworkConnection::State& state, bool invisible,
                    const std::optional<std::string>& away);
ConnectionLook look(const NetworkConnection& connection);

using TimeText = std::function<QString(Date)>;
// One sentence on a connection's state; a retry time in the member's short time style.
std::string stateText(const NetworkConnection::State& state, bool invisible,
                      const std::optional<std::string>& away, const NetworkStatus& status,
                      const TimeText& time);
std::string stateText(const NetworkConnection& connection, const TimeText& time);
// Screen name, " on ", service, ": ", the sentence.
Sentence chipTooltip(const NetworkConnection& connection, const TimeText& time);

// The outside chip's menu. Status items call `setStatus`; "Away…" calls `askAway`.
struct ChipActions {
    std::function<void()> signOn;
    std::function<void()> signOff;
    std::function<void(const NetworkStatus&)> setStatus;
    std::function<void()> askAway;
};
std::vector<MenuItem> chipMenu(const NetworkConnection& connection, const TimeText& time,
                               const ChipActions& actions);

// The away prompt.
std::string awayTitle(const std::optional<std::string>& serviceName);
std::string awayMessage(const std::optional<std::string>& screenName);
// The message "I'm Away" sets: trimmed of white space and line breaks, "Away" when nothing is left.
std::string awayToSet(const std::string& typed);
// What the prompt's field starts with: the account's own away message, else what it last held.
std::string awayField(const NetworkStatus& status, const std::string& lastTyped);

// Whole seconds until the retry, never below 0; and the status row's line.
int64_t secondsUntil(Date retryAt, Date now);
std::string countdown(Date retryAt, Date now);

Sentence badgeTooltip(const std::string& name);

} // namespace NetworkBarRules

namespace NetworkSections {

// What the list shows for one account at its end.
struct Block {
    enum class Kind {
        // Not online: the header and the state line.
        state,
        // Online without groups: the header and "Add a Buddy…".
        addBuddy,
        // Online with a problem: the problem alone, outside any section.
        problem,
    };
    Kind kind;
    NetworkConnection* connection;
    // The header's name.
    std::string text;
    std::string badge;
    // The problem, in the session's words.
    Sentence problem;
};
// In the order of the active connections; an online account without groups can have a problem too.
std::vector<Block> blocks(const std::vector<NetworkConnection*>& active);

struct HeaderActions {
    std::function<void()> addBuddy;
    std::function<void()> signOn;
    std::function<void()> signOff;
};
std::vector<MenuItem> headerMenu(const NetworkConnection& connection, const HeaderActions& actions);

} // namespace NetworkSections

namespace NetworkRowRules {

// What an outside buddy's row shows.
struct Content {
    // Online: the icon (or its placeholder); offline: "💤" in its place.
    bool showsIcon = false;
    std::string name;
    bool semibold = false;
    bool italic = false;
    bool secondary = false;
    // "(15%)", with its tooltip.
    std::optional<std::string> warning;
    std::string warningTooltip;
    std::optional<std::string> secondLine;
    // The orange note at the end of an away buddy's row.
    bool awayNote = false;
    // The away message, empty when there is none.
    std::string tooltip;
};
// When the skin sets its own interface font, neither weight nor italics are applied.
Content content(const OSCARBuddy& buddy, bool skinSetsUI, Date now);

// "🏃" with no buddy or online, "📱" on a phone, "💤" offline.
QString placeholder(const OSCARBuddy* buddy);
// The icon's corner radius and the placeholder's point size, for a side.
double cornerRadius(double size);
double placeholderSize(double size);

// "Move to": one entry per group name, disabled where the buddy already is, names compared ignoring case.
struct MoveTarget {
    std::string name;
    bool enabled;
};
std::vector<MoveTarget> moveTargets(const std::vector<std::string>& groups,
                                    const std::vector<OSCARGroup>& accountGroups, const std::string& key);

struct RowActions {
    std::function<void()> sendMessage;
    std::function<void()> getInfo;
    std::function<void(const std::string& group)> moveTo;
    std::function<void()> remove;
};
std::vector<MenuItem> rowMenu(const std::vector<MoveTarget>& targets, const RowActions& actions);

} // namespace NetworkRowRules

} // namespace velmorin
