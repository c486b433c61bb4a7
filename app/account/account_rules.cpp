/*
 * Turns account state passed in as arguments into the words, reasons and yes-or-no answers that
 * the views show. The NotYet functions share one form: they return the first reason an action must
 * wait, or nothing when it may go ahead, and those that know of a request under way test that
 * first. Names and hosts that come from outside join a Sentence as pieces of their own, apart from
 * the app's words. The classic client texts are assembled from classicAddress and
 * otherClassicClients, so the status line and the instructions agree.
 */
#include "app/account/account_rules.hpp"

#include "app/shell/sign_on_rules.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/caseless_key.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <unordered_set>

namespace velmorin::AccountRules {
namespace {

// The result can be empty, and callers that put words before a date test for that.
std::string dateText(int64_t ms, TimeTexts::Style date, TimeTexts::Style time) {
    return TimeTexts::formatted(ms, date, time).toStdString();
}

// Plain digits without grouping, whatever the locale: 1001 stays "1001", as an account number or
// port must.
std::string decimal(int64_t value) {
    return std::to_string(value);
}

} // namespace

// The digits are joined after the template is filled, so a missing number simply adds an empty
// piece.
Sentence signedOnAs(const std::string& screenName, std::optional<int64_t> number) {
    return Sentence::of("%1  #", {OutsideWords(screenName)}) +
           Sentence::words(number ? decimal(*number) : std::string());
}

// The set's insert succeeds only for a key not seen before, so order is kept and the first
// spelling wins: "Ada", "Bo", "ADA" gives "Ada", "Bo". BlockedListModel::rowOf compares by the
// same key, so it finds at most one row.
std::vector<BlockedMember> blockedRows(const std::vector<BlockedMember>& blocked) {
    std::vector<BlockedMember> rows;
    rows.reserve(blocked.size());
    std::unordered_set<std::string> seen;
    seen.reserve(blocked.size());
    for (const BlockedMember& member : blocked) {
        if (seen.insert(OutsideText::caselessKey(member.name)).second) {
            rows.push_back(member);
        }
    }
    return rows;
}

std::optional<std::string_view> unblockNotYet(const BlockedMember* chosen) {
    if (chosen == nullptr) {
        return "Choose a name in the list to unblock it.";
    }
    return std::nullopt;
}

std::optional<std::string_view> sendReportNotYet(bool sending) {
    if (sending) {
        return workingText;
    }
    return std::nullopt;
}

// The order of the tests decides which reason is shown: a five-character replacement with a
// missing code gets the length text first. Whether the confirmation matches is not tested here;
// passwordsMatch answers that.
std::optional<std::string_view> changePasswordNotYet(const PasswordChange& input) {
    if (input.working) {
        return workingText;
    }
    if (input.current.empty()) {
        return noCurrentPasswordText;
    }
    // Counted in graphemes, so a letter with a combining accent is one character, not two.
    if (unicode::graphemeCount(input.replacement) < shortestPassword) {
        // The text spells out the number, so changing the constant stops the build until the words
        // are changed too.
        static_assert(shortestPassword == 6, "the words name the shortest");
        return shortPasswordText;
    }
    if (input.needsCode && input.code.empty()) {
        return noCodeText;
    }
    return std::nullopt;
}

// Bytes are compared without normalising: an accented letter typed as one code point does not
// match the same letter with a combining accent.
bool passwordsMatch(const std::string& replacement, const std::string& confirm) {
    return replacement == confirm;
}

std::optional<std::string_view> deleteNotYet(const Deletion& input) {
    if (input.working) {
        return workingText;
    }
    if (!input.understood) {
        return notUnderstoodText;
    }
    // The working case has already returned above, so false is passed. The remaining rules are
    // those of any request made with the password.
    return withPasswordNotYet(input.password, input.code, input.needsCode, false);
}

// The password is asked for before the code, and a code is missed only when needsCode is set. Only
// emptiness is tested, so a password of blanks counts as typed.
std::optional<std::string_view> withPasswordNotYet(const std::string& password, const std::string& code,
                                                   bool needsCode, bool working) {
    if (working) {
        return workingText;
    }
    if (password.empty()) {
        return noPasswordText;
    }
    if (needsCode && code.empty()) {
        return noCodeText;
    }
    return std::nullopt;
}

// A finished setup wins over everything: done gives confirmed even without a setup at hand.
// Otherwise having a setup moves the sheet from password to key.
TurnOnStep turnOnStep(bool done, bool hasSetup) {
    if (done) {
        return TurnOnStep::confirmed;
    }
    return hasSetup ? TurnOnStep::key : TurnOnStep::password;
}

std::optional<std::string_view> turnOnNotYet(const std::string& code, bool working) {
    if (working) {
        return workingText;
    }
    // An empty code counts 0 and gets the same text, so it needs no test of its own.
    if (SignOnRules::numericCount(code) != 6) {
        return sixDigitsText;
    }
    return std::nullopt;
}

std::optional<std::string_view> turnOffNotYet(const std::string& password, const std::string& code,
                                              bool working) {
    // Turning codes off happens while they are on, so a code is required without asking the
    // caller.
    return withPasswordNotYet(password, code, true, working);
}

bool opensSetupLink(const std::string& link) {
    // Strict mode makes malformed text invalid where QUrl's default mode would try to repair it.
    // An empty link is invalid too. Beyond that only the scheme is compared, in any letter case.
    const QUrl url(qs(link), QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QStringLiteral("otpauth"), Qt::CaseInsensitive) == 0;
}

// A device the server has not marked either way is shown as not current.
Sentence deviceName(const OutsideWords& name, std::optional<bool> current) {
    return current.value_or(false)
               ? Sentence::outside(name) + Sentence::words(RememberedDevice::currentSuffix)
               : Sentence::outside(name);
}

// Without a readable date the whole line is empty, so the words never stand alone.
std::string lastSignedOn(int64_t lastUsedMs) {
    const std::string at = dateText(lastUsedMs, TimeTexts::Style::medium, TimeTexts::Style::shortStyle);
    return at.empty() ? std::string() : "Last signed on " + at;
}

// One line has its own wording, without a number; other counts, 0 included, take the plural.
Sentence evidenceToggleText(std::size_t lines, const std::string& source) {
    if (lines == 1) {
        return Sentence::of("Include the last message from %1", {source});
    }
    return Sentence::words("Include the last " + std::to_string(lines) + " messages from ") +
           Sentence::outside(source);
}

int evidencePreviewHeight(std::size_t lines) {
    // 16 a line plus 14, held at 110: 1 line gives 30, 5 give 94, and 6 reach 110 exactly, so the
    // limit bites from 7. The minimum is taken before the cast, so the int stays small.
    return static_cast<int>(std::min<std::size_t>(16 * lines + 14, 110));
}

bool blocksAfterReport(bool alsoBlock, bool alreadyBlocked) {
    return alsoBlock && !alreadyBlocked;
}

// The result is one plain string mixing the sender's name with the app's words, so
// BuddyRequestSheet shows all of it as outside text.
std::string buddyRequestText(const BuddyRequest& request) {
    return OutsideText::shownCutLine(request.name) + " (#" + decimal(request.number) +
           ") would like to add you to their buddy list.";
}

// The pending count includes the request on show. Returning early for 0 matters, as the unsigned
// subtraction would wrap round to a huge number.
std::optional<std::string> moreWaiting(std::size_t pending) {
    if (pending <= 1) {
        return std::nullopt;
    }
    return std::to_string(pending - 1) + " more waiting";
}

std::string noticeText(const std::string& text) {
    // Anchored at the start of the text only, never at a line break inside it.
    static const std::regex prefix("^A message from the (Velmorin|Blimmet) operators: ",
                                   std::regex::ECMAScript);
    // Takes off one leading phrase at most; a notice without it comes back unchanged. The pattern
    // is static, so it is compiled only on the first call.
    return std::regex_replace(text, prefix, "", std::regex_constants::format_first_only);
}

Sentence classicAddress(const ClassicPlace& place, const std::optional<ClassicPasswordInfo>& info) {
    // The server's name for itself, an outside piece.
    Sentence address = place.host ? Sentence::outside(*place.host) : Sentence("this server");
    // With no port known the address is the host alone, without a comma.
    if (!info || (!info->oscarPort && !info->tocPort)) {
        return address;
    }
    if (info->oscarPort && info->tocPort) {
        return address + Sentence::words(", port " + decimal(*info->oscarPort) + " (or " +
                                         decimal(*info->tocPort) + " for TOC clients like TiK)");
    }
    // The two tests above leave exactly one port set here, so the one dereferenced exists.
    return address +
           Sentence::words(", port " + decimal(info->oscarPort ? *info->oscarPort : *info->tocPort));
}

// Each sentence starts with a space because callers append the result straight after a full stop.
// With no information or neither port it is empty and adds nothing.
Sentence otherClassicClients(const ClassicPlace& place, const std::optional<ClassicPasswordInfo>& info) {
    Sentence out;
    if (!info) {
        return out;
    }
    if (info->ymsgPort) {
        out += Sentence::words(" Yahoo Messenger connects on port " + decimal(*info->ymsgPort) + ".");
    }
    if (info->msnpPort) {
        out += Sentence::words(" MSN Messenger connects on port " + decimal(*info->msnpPort) +
                               ", signing in as ");
        if (place.screenName.empty()) {
            out += "your screen name";
        } else {
            out += Sentence::outside(place.screenName);
        }
        out += "@";
        // The domain comes first, then the host, then the words "this server". The host is read
        // only when the domain is empty, and this test has then made sure it is there.
        if (!place.msnDomain.empty() || place.host) {
            out += Sentence::outside(!place.msnDomain.empty() ? place.msnDomain : *place.host);
        } else {
            out += "this server";
        }
        out += ".";
    }
    return out;
}

// Three answers: nothing while the information is missing, "Off" when no password has been made,
// and otherwise "On" with where to connect.
std::optional<Sentence> classicStatus(const ClassicPlace& place,
                                      const std::optional<ClassicPasswordInfo>& info) {
    if (!info) {
        return std::nullopt;
    }
    if (!info->made) {
        return Sentence("Off: classic clients can't sign on as you.");
    }
    // mediumDate takes milliseconds since the epoch, so the time point is converted first.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(info->made->time_since_epoch()).count();
    Sentence status;
    const std::string since = mediumDate(ms);
    status += Sentence::words((since.empty() ? std::string("On") : "On since " + since) +
                              ". Classic clients connect to ");
    status += classicAddress(place, info);
    // classicAddress ends without a full stop, so it is added here, before the sentences about
    // other clients.
    return status + "." + otherClassicClients(place, info);
}

Sentence classicInstructions(const ClassicPlace& place, const std::optional<ClassicPasswordInfo>& info,
                             std::optional<int64_t> accountNumber) {
    Sentence instructions;
    // The bracketed number is left out when unknown: 1001 gives "your Vel # (1001)", none gives
    // "your Vel #". The 8 in the words has to agree with the one in markedLength.
    instructions += Sentence::words(
        "In your classic AIM client, sign on with your screen name and this password. "
        "In ICQ, your ICQ number is your Vel #" +
        (accountNumber ? " (" + decimal(*accountNumber) + ")" : std::string()) +
        ", and ICQ takes only the password's first 8 characters, highlighted. Set the client's server to ");
    instructions += classicAddress(place, info);
    return instructions + "." + otherClassicClients(place, info);
}

int markedLength(const std::string& password) {
    // Eight ASCII letters give 8, but if one of the eight is an emoji of two UTF-16 units the
    // result is 9. A shorter password is marked whole.
    return static_cast<int>(unicode::utf16Length(unicode::graphemePrefix(password, 8)));
}

// Names come from each presence, not from the map's key, and keep their own spelling. A missing
// pending flag counts as not pending.
std::vector<std::string> visibleToSuggestions(const std::map<std::string, Presence>& buddies,
                                              const std::vector<BuddySummary>& visibleTo,
                                              const std::function<bool(const std::string&)>& isHost) {
    std::vector<std::string> names;
    for (const auto& [key, presence] : buddies) {
        if (presence.pending.value_or(false) || isHost(OutsideText::bytes(presence.name))) {
            continue;
        }
        const bool listed = std::any_of(visibleTo.begin(), visibleTo.end(), [&](const BuddySummary& entry) {
            return OutsideText::sameIgnoringCase(entry.name, presence.name);
        });
        if (!listed) {
            names.push_back(OutsideText::bytes(presence.name));
        }
    }
    // Lower-casing serves only the comparison. Names that are equal without case keep the map's
    // order, as the sort is stable.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return unicode::lowercased(a) < unicode::lowercased(b);
    });
    return names;
}

// Blanks inside the name stay: " Ada Lee " becomes "Ada Lee".
std::optional<std::string> typedName(const std::string& name) {
    std::string trimmed = unicode::trimmedBlanks(name);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

// Asks typedName itself, so "Add" is offered exactly when there is a name to send.
std::optional<std::string_view> addNameNotYet(const std::string& name) {
    if (!typedName(name)) {
        return "Type a screen name or Vel # to add it.";
    }
    return std::nullopt;
}

std::string allowanceText(int64_t remaining, int64_t refillsAtMs) {
    if (remaining == 0) {
        const std::string refills = mediumDate(refillsAtMs);
        return refills.empty() ? std::string("No invites left this month.")
                               : "No invites left this month. More on " + refills + ".";
    }
    // Zero has returned above, so only 1 takes the singular: "1 invite left this month", but "3
    // invites left this month".
    return decimal(remaining) + " invite" + (remaining == 1 ? "" : "s") + " left this month";
}

// Used, cancelled and expired invites return early; whatever is left gets the "Good until" line. A
// used invite without a known user still says it was used.
Sentence inviteDetail(const MemberInvite& invite) {
    Sentence detail;
    if (invite.status == MemberInvite::used) {
        return invite.usedBy ? Sentence::of("Used by %1", {*invite.usedBy}) : detail + "Used by someone";
    }
    if (invite.status == MemberInvite::cancelled) {
        return detail + "Cancelled";
    }
    if (invite.status == MemberInvite::expired) {
        return detail + "Expired";
    }
    // An expiry of 0 is none, as a missing one is.
    const bool expires = invite.expiresAt && TimeTexts::isMoment(*invite.expiresAt);
    // Without an expiry the line reads "Good until used".
    return detail +
           Sentence::words("Good until " + (expires ? mediumDate(*invite.expiresAt) : std::string("used")));
}

bool offersInviteButtons(const MemberInvite& invite) {
    return invite.status == MemberInvite::available;
}

std::string mediumDate(int64_t ms) {
    return dateText(ms, TimeTexts::Style::medium, TimeTexts::Style::none);
}

} // namespace velmorin::AccountRules
