/*
 * Decides how an incoming or synced message is treated: whether it repeats one already held, which
 * sound it plays, what notice accompanies it and where the next history page begins. The functions
 * keep no state and work on the lines, numbers and names passed in; only raiseMark changes
 * anything, namely the map of marks given to it. Notices are built as sentences in which names
 * from outside stay pieces of their own, apart from the fixed wording.
 */
#include "clientkit/session/im_rules.hpp"
#include "protocol/records/warning_levels.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace velmorin {
namespace {

Sentence numbered(int64_t value) {
    return Sentence::words(std::to_string(value));
}

} // namespace

// Both the kind and the text must match, so a member's own message with the same words doesn't
// count as the warning.
bool IMRules::holdsWarning(const std::vector<ChatLine>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const ChatLine& line) {
        return line.kind == ChatLine::Kind::warning && line.text == text;
    });
}

std::string IMRules::otherAccountName(const std::string& name, int64_t number) {
    return name + " (#" + std::to_string(number) + ")";
}

bool IMRules::holdsServerID(const std::vector<ChatLine>& lines, const std::string& id) {
    return std::any_of(lines.begin(), lines.end(), [&](const ChatLine& line) { return line.serverID == id; });
}

// Only the last line counts, of whatever kind. A gap of exactly 900 seconds still continues the
// talk; a longer one starts it afresh. Called after the new line was added, it would measure the
// gap to that very line.
SoundEvent IMRules::soundFor(const std::vector<ChatLine>& lines, Date now) {
    if (lines.empty() || elapsed(lines.back().time, now) > quietGap) {
        return SoundEvent::imFirst;
    }
    return SoundEvent::imReceived;
}

Sentence IMRules::warningNotice(const std::optional<std::string>& by, int64_t level) {
    // The warner's name stays an outside piece of its own, so that the alert and its title cut it alone
    // and a server's 10,000-character one can't push the member's new level out of either.
    const Sentence notice = by ? "You have been warned by " + Sentence::outside(*by) + "."
                               : Sentence("You have been warned anonymously.");
    return notice + " Your warning level is now " +
           Sentence::words(std::to_string(WarningLevels::percent(level))) + "%.";
}

// A hint is weighed first, then the numbers alone. Say the sender is #12 and the hint names #7: a
// buddy holder gives the rename note. Unconfirmed, a known #12 gives nothing, a known #9 gives the
// note about two accounts, and no known number gives the server's word.
std::optional<Sentence> IMRules::identityNote(const std::string& sender, std::optional<int64_t> number,
                                              const std::optional<FormerNameHint>& formerly,
                                              std::optional<int64_t> knownNumber, FormerHolder formerHolder,
                                              const std::optional<std::string>& knownAs) {
    const Sentence sent = Sentence::outside(sender);
    // Both numbers must be known for this to hold, which is what lets the last note read them
    // without another check.
    const bool talkedToAnother = number && knownNumber && *knownNumber != *number;
    // A sender without a number can't be matched to the hint, so the hint is still used.
    if (formerly && !(number && *number == formerly->number)) {
        const Sentence fromWhom =
            "This message is from a different account" + (number ? ", #" + numbered(*number) : "") + ".";
        switch (formerHolder) {
        case FormerHolder::buddy:
            return "This isn't the " + sent + " you know. Your buddy " + sent + " changed their name to " +
                   Sentence::outside(formerly->name) + " (#" + numbered(formerly->number) + "). " + fromWhom;
        case FormerHolder::unconfirmed:
            // The member talked to this very account under the name before: nothing to point out.
            if (number && knownNumber && !talkedToAnother) {
                return std::nullopt;
            }
            if (!talkedToAnother) {
                return "The server says the account that went by " + sent + " before is now " +
                       Sentence::outside(formerly->name) + " (#" + numbered(formerly->number) + "). " +
                       fromWhom;
            }
            // Reached when the member talked to another account under this name. What the session
            // knows itself goes before the server's hint, so the note below is given instead.
            break;
        }
    }
    if (!talkedToAnother) {
        return std::nullopt;
    }
    return "This " + sent + " (#" + numbered(*number) + ") is a different account from the " +
           Sentence::outside(knownAs.value_or(sender)) + " you've talked to before (#" +
           numbered(*knownNumber) + ").";
}

std::string IMRules::otherHolderReason(int64_t talkingTo, int64_t holder) {
    return "This conversation is with #" + std::to_string(talkingTo) + ", but the name leads to #" +
           std::to_string(holder) + " now, so it wasn't sent.";
}

std::string IMRules::otherHolderActionReason(int64_t talkingTo, int64_t holder) {
    return "This conversation is with #" + std::to_string(talkingTo) + ", but the name leads to #" +
           std::to_string(holder) + " now, so nothing was done by the name.";
}

Sentence IMRules::sentElsewhereNote(const std::string& name, int64_t sentTo, int64_t talkingTo) {
    return "You sent the next line from another device to #" + numbered(sentTo) +
           ", a different account from the " + Sentence::outside(name) + " this conversation is with (#" +
           numbered(talkingTo) + ").";
}

// For a page ending at 500: asked from 400 or from an unknown time, the next starts at 500; asked
// from 500, at 501; asked from 600, there is none.
std::optional<int64_t> IMRules::nextHistorySince(int64_t lastAt, std::optional<int64_t> askedSince) {
    if (!askedSince || lastAt > *askedSince) {
        return lastAt;
    }
    // At the largest value, adding one would overflow, so the paging ends there too.
    if (lastAt < *askedSince || lastAt == std::numeric_limits<int64_t>::max()) {
        return std::nullopt;
    }
    return lastAt + 1;
}

bool IMRules::raiseMark(Keeping::KeptMap<std::string, int64_t>& marks, const std::string& key,
                        int64_t through) {
    const int64_t* found = marks.find(key);
    // A mark equal to the kept one counts as not moved, so nothing is written and the caller gets
    // false. A key without a mark takes whatever value is given.
    if (found != nullptr && through <= *found) {
        return false;
    }
    marks.put(key, through);
    return true;
}

} // namespace velmorin
