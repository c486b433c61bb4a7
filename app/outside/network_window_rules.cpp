/*
 * Turns account, buddy and info records into the lines and titles of the outside-network windows,
 * and decides what typed text may be sent. The functions keep no state: the caller passes in the
 * records and the current time. The status functions test their cases in order and the first match
 * wins, so moving a test changes what is shown. For drafts and buddy names, one function answers
 * whether the button is enabled or why not; what a send or an add carries is worked out
 * separately.
 */
#include "app/outside/network_window_rules.hpp"

#include "app/outside/network_rules.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/buddylist/idle_texts.hpp"
#include "clientkit/buddylist/merged_group.hpp"
#include "clientkit/outside/network_connection.hpp"

namespace velmorin {

namespace {

// Cuts off the part below a millisecond; IdleTime::describe takes the start of the idle time in
// this form.
int64_t millisSinceEpoch(Date date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only the hyphenated 8-4-4-4-12 form, digits in either case.
std::optional<QUuid> readUUID(std::string_view text) {
    // 32 digits and 4 hyphens make 36. The form is checked here because QUuid::fromString also
    // takes a UUID in braces.
    if (text.size() != 36) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !isHex(text[i])) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(qs(text));
}

} // namespace

// A UUID followed by "/joe/x" gives that account and the key "joe/x"; a UUID alone gives an empty
// key. "abc/joe" names no account but still yields the key "joe", so callers must test accountID
// by itself.
NetworkTarget NetworkTarget::split(std::string_view target) {
    // A leading slash would otherwise make the buddy's key read as an account.
    if (target.empty() || target.front() == '/') {
        return {};
    }
    const std::size_t slash = target.find('/');
    if (slash == std::string_view::npos) {
        return {readUUID(target), {}};
    }
    return {readUUID(target.substr(0, slash)), std::string(target.substr(slash + 1))};
}

// The IM window.

std::string NetworkIMRules::statusText(const NetworkConnectionState& state, OfflineIMs offline,
                                       const OSCARBuddy* buddy, Date now) {
    using Kind = NetworkConnectionState::Kind;
    // Signing on, the window says how far it got in the session's own words, as the account's row does: a
    // server that floods IMs ahead of the buddy list opens windows before the account is online.
    if (state.kind == Kind::connecting) {
        return OutsideText::shownSentenceUtf8(state.text);
    }
    if (state.kind != Kind::online) {
        return "You're signed off";
    }
    // Must come before the tests below, which read through buddy.
    if (buddy == nullptr) {
        return "Not on your buddy list";
    }
    if (!buddy->online) {
        // Both values return, so only an online buddy reaches the tests below.
        switch (offline) {
        case OfflineIMs::notKept:
            return "Offline";
        case OfflineIMs::kept:
            return "Offline · messages will be delivered when they sign on";
        }
    }
    // Away goes before idle, and idle before the phone: a buddy who is both away and idle reads as
    // away.
    if (buddy->away) {
        return buddy->awayMessage
                   ? OutsideText::shownSentenceUtf8(Sentence::of("Away: %1", {*buddy->awayMessage}))
                   : "Away";
    }
    if (!buddy->idleSince) {
        return buddy->mobile ? "Online, on their phone" : "Online";
    }
    return "Idle for " + IdleTime::describe(millisSinceEpoch(*buddy->idleSince), now);
}

Sentence NetworkIMRules::subtitle(const std::string& status, const std::string& serviceName) {
    // The status is the app's words, with an away message in them already shown on its own.
    return Sentence::words(status) += Sentence::of(" · AIM on %1", {serviceName});
}

Sentence NetworkIMRules::title(const std::string& displayName, const std::string& serviceName) {
    return Sentence::of("%1 — Instant Message (%2)", {displayName, serviceName});
}

Sentence NetworkIMRules::typingLine(const std::string& displayName) {
    return Sentence::of("%1 is typing…", {displayName});
}

// Line breaks count as text here, so a draft of them alone passes and toSend then gives none; a
// sender has to check that result too.
bool NetworkIMRules::canSend(const QString& draft) {
    return !OutsideText::trimmedSpaces(draft).isEmpty();
}

std::optional<std::string> NetworkIMRules::toSend(const QString& draft) {
    const QString trimmed = OutsideText::trimmedWhiteSpace(draft);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed.toStdString();
}

// The info window.

std::string NetworkInfoRules::presence(const OSCARInfo& info, Date now) {
    if (info.away) {
        return "Away";
    }
    if (info.idleSince) {
        return "Idle for " + IdleTime::describe(millisSinceEpoch(*info.idleSince), now);
    }
    return info.mobile ? "Online, on their phone" : "Online";
}

Sentence NetworkInfoRules::subtitle(const std::string& serviceName) {
    return Sentence::of("AIM on %1", {serviceName});
}

Sentence NetworkInfoRules::title(const std::string& displayName, const std::string& serviceName) {
    return Sentence::of("%1: Info (%2)", {displayName, serviceName});
}

std::optional<std::string> NetworkInfoRules::warning(int64_t level) {
    // Zero and negative levels give no line.
    if (level < 1) {
        return std::nullopt;
    }
    return "Warning level: " + std::to_string(level) + "%";
}

// The add-buddy sheet.

std::vector<std::string> AddNetworkBuddyRules::groupNames(const std::vector<OSCARGroup>& groups,
                                                          const std::optional<std::string>& initial) {
    std::vector<std::string> account;
    account.reserve(groups.size());
    for (const OSCARGroup& group : groups) {
        account.push_back(group.name);
    }
    std::vector<std::string> given;
    if (initial) {
        given.push_back(*initial);
    }
    // The account's names go first, so its order and spelling stand: with "Family" on the account
    // and "family" given, the list keeps "Family".
    return MergedGroups::names({account, given});
}

std::string AddNetworkBuddyRules::defaultGroup(const std::vector<OSCARGroup>& groups,
                                               const std::optional<std::string>& initial) {
    // Returned as given, so its case can differ from the entry in groupNames.
    if (initial) {
        return *initial;
    }
    return groups.empty() ? std::string() : groups.front().name;
}

std::optional<std::string_view> AddNetworkBuddyRules::notYet(const QString& name) {
    if (OutsideText::trimmedSpaces(name).isEmpty()) {
        // The view is of a constant, so it stays valid after the call.
        return noNameText;
    }
    return std::nullopt;
}

std::optional<std::string> AddNetworkBuddyRules::groupToSend(const std::string& group) {
    // An account without groups and with none given gets "" from defaultGroup, which becomes an
    // add that names no group.
    if (group.empty()) {
        return std::nullopt;
    }
    return group;
}

} // namespace velmorin
