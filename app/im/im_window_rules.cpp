/*
 * Works out the words a conversation window shows about its buddy, and whether a draft is the buzz
 * command. The functions keep no state between calls: presence, lines, the earlier name and the
 * current time all come in as arguments. The status line is built in two steps, with statusText
 * adding the warning level to whatever baseStatusText chose.
 */
#include "app/im/im_window_rules.hpp"

#include "clientkit/buddylist/idle_texts.hpp"
#include "protocol/records/warning_levels.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin::IMWindowRules {

// The first match wins: a pending request hides everything else, then custom text, then activity,
// then the plain status. An idle buddy with an activity but no custom text therefore still reads
// "Idle for ...", since activity stands alone only when online.
Sentence baseStatusText(const Presence& presence, Date now) {
    Sentence said;
    if (presence.pending == true) {
        return said + "Waiting for them to accept your buddy request";
    }
    std::optional<std::string> activity;
    if (presence.status != Status::offline && presence.activity) {
        activity = OutsideText::bytes(presence.activity->shown());
    }
    // Away and offline skip custom text, so the away message or the delivery notice is not hidden
    // by it.
    if (presence.custom && (presence.status == Status::online || presence.status == Status::idle)) {
        Sentence text = Sentence::of("%1", {shown(*presence.custom)});
        if (presence.custom->busy == true) {
            text += " (busy)";
        }
        if (activity) {
            text += Sentence::of(" \u00B7 %1", {*activity});
        }
        return text;
    }
    if (activity && presence.status == Status::online) {
        return Sentence::of("%1", {*activity});
    }
    switch (presence.status) {
    case Status::away:
        return Sentence::of("Away: %1", {presence.awayMessage.value_or("")});
    case Status::offline:
        return said + "Offline \u00B7 messages will be delivered when they sign on";
    case Status::idle:
        return said + Sentence::words(presence.idleSince
                                          ? "Idle for " + IdleTime::describe(*presence.idleSince, now)
                                          : "Idle");
    case Status::online:
        return said + "Online";
    }
    return said + "Online";
}

Sentence statusText(const Presence& presence, Date now) {
    Sentence text = baseStatusText(presence, now);
    if (presence.warning) {
        // The warning follows any base text, even the pending or offline one.
        text += Sentence::words(
            " \u00B7 Warning: " + std::to_string(WarningLevels::percent(*presence.warning)) + "%");
    }
    return text;
}

std::string displayName(const std::string& key, const std::optional<Presence>& presence,
                        const std::vector<ChatLine>& lines, const std::string& shownBefore) {
    if (presence) {
        return OutsideText::bytes(presence->name);
    }
    // Searched from the newest line back, so the latest spelling of the name wins.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (OutsideText::lowercasedKey(line->from) == key) {
            return OutsideText::bytes(line->from);
        }
    }
    // The earlier name counts only while it still lowercases to the key: with "Bob" shown before,
    // key "bob" gives "Bob", but key "rob" gives "rob".
    return unicode::lowercased(shownBefore) == key ? shownBefore : key;
}

Sentence title(const std::string& displayName, std::optional<int64_t> number) {
    Sentence title;
    title += Sentence::outside(displayName);
    if (number) {
        title += Sentence::words("  #" + std::to_string(*number));
    }
    return title;
}

// Only spaces and tabs are trimmed, and case is ignored: " /BUZZ " matches, "/buzz hi" does not.
bool isBuzzCommand(std::string_view draft) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!draft.empty() && blank(draft.front())) {
        draft.remove_prefix(1);
    }
    while (!draft.empty() && blank(draft.back())) {
        draft.remove_suffix(1);
    }
    return unicode::lowercased(draft) == "/buzz";
}

// A connection refusal takes precedence over the buddy being offline; an empty result means
// neither applies.
std::optional<Sentence> buzzNotYet(const std::string& displayName, bool buddyOffline,
                                   std::optional<std::string_view> connectionRefusal) {
    if (connectionRefusal) {
        return Sentence::words(*connectionRefusal);
    }
    if (buddyOffline) {
        return Sentence::of("%1 is offline, and a buzz reaches only someone signed on.", {displayName});
    }
    return std::nullopt;
}

} // namespace velmorin::IMWindowRules
