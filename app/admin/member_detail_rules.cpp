/*
 * Works out, from one member record and what the operator has typed, the texts, button states and
 * outgoing action behind the member detail, without touching a widget. A sheet runs through three
 * steps here: askSheet gives its wording, confirmNotYet says whether it can be confirmed, and
 * confirmAct names the Act that action then turns into an AdminAction. No state is kept between
 * calls, so a result is only as fresh as the member and inputs passed in. Names, invites and
 * reasons enter a Sentence as outside text, apart from the app's own words.
 */
#include "app/admin/member_detail_rules.hpp"

#include "app/admin/admin_texts.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "clientkit/countries/country_names.hpp"
#include "protocol/records/warning_levels.hpp"

namespace velmorin::MemberDetailRules {
namespace {

using AdminTexts::decimal;

std::string dateTime(int64_t milliseconds) {
    return TimeTexts::dateTime(milliseconds).toStdString();
}

// TimeTexts::date takes seconds as a double while the record holds milliseconds, so 1500 is passed
// on as 1.5.
std::string dateOnly(int64_t milliseconds) {
    return TimeTexts::date(static_cast<double>(milliseconds) / 1000.0).toStdString();
}

// Outside names one after another, each on a line of its own within the sentence.
Sentence joined(const std::vector<Sentence>& parts) {
    Sentence text;
    for (const Sentence& part : parts) {
        // The comma depends on what has been gathered so far, not on the index: two names give
        // "ann, bob", one name gives no comma, and an empty list gives an empty Sentence.
        if (!text.sent().empty()) {
            text += ", ";
        }
        text += part;
    }
    return text;
}

Sentence words(std::string own) {
    return Sentence::words(own);
}

} // namespace

// The order of the push_back calls is the order of the rows. An optional that is absent usually
// drops its row, while "Last seen", "Signed up with", "White Pages" and "Reports" are made for
// every member.
std::vector<Row> rows(const AdminMember& member) {
    std::vector<Row> made;
    // A time the server gave as 0 is none: its row is left out, or says it was never recorded.
    if (const std::string since = dateTime(member.memberSince); !since.empty()) {
        made.push_back({"Member since", words(since)});
    }
    // Any status but offline reads "Now", even if the record also holds a last-seen time. Offline
    // with no time, or with one that formats to nothing, falls through to "Never recorded".
    std::string lastSeen = "Now";
    if (member.status == Status::offline) {
        lastSeen = member.lastSeen ? dateTime(*member.lastSeen) : std::string();
        if (lastSeen.empty()) {
            lastSeen = "Never recorded";
        }
    }
    made.push_back({"Last seen", words(lastSeen)});
    if (member.country) {
        // A code the app doesn't know is named by the server's own text.
        made.push_back({"Country", Sentence::outside(CountryNames::label(*member.country))});
    }
    Sentence signedUp = words("No invite");
    if (member.invite) {
        signedUp = Sentence::outside(*member.invite);
        // The inviter is looked at only inside the invite branch, so a record with invitedBy but
        // no invite still reads "No invite".
        if (member.invitedBy) {
            signedUp += " (from " + Sentence::outside(*member.invitedBy) + ")";
        }
    }
    made.push_back({"Signed up with", signedUp});
    // With 2 invites made and an allowance of 5 this reads "2 of 5 made this month (a custom
    // allowance)". The suffix follows from the allowance being present, so one equal to the
    // default is still called custom.
    if (member.invitesThisMonth) {
        made.push_back(
            {"Invites", words(decimal(*member.invitesThisMonth) + " of " +
                              decimal(member.inviteAllowance.value_or(MemberInvite::monthlyAllowance)) +
                              " made this month" + (member.inviteAllowance ? " (a custom allowance)" : ""))});
    }
    if (member.invited && !member.invited->empty()) {
        std::vector<Sentence> names;
        for (const std::string& name : *member.invited) {
            names.push_back(Sentence::outside(name));
        }
        made.push_back({"Invited", joined(names)});
    }
    // Absent and 0 differ: absent leaves the row out, 0 says "Not turned on anywhere", and 2 says
    // "On for 2 devices (installed web app)".
    if (member.pushDevices) {
        made.push_back(
            {"Notifications",
             words(*member.pushDevices >= 1 ? "On for " + AdminTexts::counted(*member.pushDevices, "device") +
                                                  " (installed web app)"
                                            : "Not turned on anywhere")});
    }
    if (member.warning && *member.warning >= 1) {
        made.push_back({"Warning level", words(decimal(WarningLevels::percent(*member.warning)) + "%")});
    }
    made.push_back({"White Pages", words(member.listed ? "Listed" : "Unlisted")});
    made.push_back(
        {"Reports", words(decimal(member.reportsAbout) + " about them (" + decimal(member.openReportsAbout) +
                          " open) \u00B7 " + decimal(member.reportsFiled) + " filed")});
    // A ban and a suspension share one row. If both are set the label is "Banned" and the value
    // still shows the end time; an end time alone gives "Suspended until".
    if (member.banned || member.suspendedUntil) {
        Sentence value = words(member.suspendedUntil ? dateTime(*member.suspendedUntil) : "");
        if (member.restrictionReason && !member.restrictionReason->empty()) {
            value += "  Reason: " + Sentence::outside(*member.restrictionReason);
        }
        made.push_back({member.banned ? "Banned" : "Suspended until", value});
    }
    if (!member.formerNames.empty()) {
        std::vector<Sentence> names;
        for (const FormerName& former : member.formerNames) {
            Sentence name = Sentence::outside(former.name);
            // A date that formats to nothing leaves the bare name, without empty parentheses after
            // it.
            if (const std::string until = dateOnly(former.until); !until.empty()) {
                name += Sentence::words(" (until " + until + ")");
            }
            names.push_back(std::move(name));
        }
        made.push_back({"Formerly", joined(names)});
    }
    return made;
}

// Target and reason are filled in first for every act, and the switch then adds the kind and
// whichever input that act uses. Fields an act doesn't use stay unset, so text typed for a notice
// never travels with a rename.
AdminAction action(Act act, const AdminMember& member, const Inputs& inputs) {
    AdminAction made{.target = decimal(member.number), .reason = inputs.reason};
    switch (act) {
    case Act::notice:
        made.kind = AdminActionKind::notice;
        made.text = inputs.noticeText;
        break;
    case Act::kick:
        made.kind = AdminActionKind::kick;
        break;
    case Act::suspend:
        made.kind = AdminActionKind::suspend;
        made.days = static_cast<double>(inputs.days);
        break;
    case Act::ban:
        made.kind = AdminActionKind::ban;
        break;
    case Act::unban:
        made.kind = AdminActionKind::unban;
        break;
    case Act::rename:
        made.kind = AdminActionKind::rename;
        made.text = inputs.newName;
        break;
    case Act::resetPassword:
        made.kind = AdminActionKind::resetPassword;
        break;
    case Act::clearWarning:
        made.kind = AdminActionKind::clearWarning;
        break;
    case Act::testNotification:
        made.kind = AdminActionKind::testNotification;
        break;
    case Act::setAllowance:
        made.kind = AdminActionKind::setInviteAllowance;
        // The reason was set above for every act, so the two allowance acts have to take it out
        // again.
        made.reason.reset();
        made.count = inputs.allowance;
        break;
    // Same kind as setAllowance; the count left unset is the only thing that tells a return to the
    // default from a chosen number.
    case Act::defaultAllowance:
        made.kind = AdminActionKind::setInviteAllowance;
        made.reason.reset();
        break;
    }
    return made;
}

// With no account number known, no member counts as the operator's own, and buttons then leaves
// the first row enabled.
bool isOwnAccount(const AdminMember& member, std::optional<int64_t> accountNumber) {
    return accountNumber && *accountNumber == member.number;
}

Buttons buttons(const AdminMember& member, std::optional<int64_t> accountNumber) {
    const bool own = isOwnAccount(member, accountNumber);
    const bool devices = member.pushDevices.value_or(0) >= 1;
    // signOffEnabled looks at the status alone, so for the operator's own signed-on account it is
    // true while firstRowEnabled is false; both have to be read for "Sign Off". With pushDevices
    // at 0 the test button shows but is disabled with a reason, and with no value it isn't
    // offered. Going back to the default needs a custom allowance as well as the allowance row.
    return Buttons{
        .firstRowEnabled = !own,
        .signOffEnabled = member.status != Status::offline,
        .signOffWhy = member.status != Status::offline ? "" : "They aren't signed on.",
        .offersLift = member.banned || member.suspendedUntil.has_value(),
        .clearWarning = member.warning.value_or(0) >= 1,
        .testNotification = member.pushDevices.has_value(),
        .testNotificationEnabled = devices,
        .testNotificationHelp = member.pushDevices
                                    ? (devices ? "Sends a test notification to each of their devices"
                                               : "They haven't turned on notifications on any device")
                                    : "",
        .allowanceRow = member.invitesThisMonth.has_value(),
        .backToDefault = member.invitesThisMonth.has_value() && member.inviteAllowance.has_value(),
        .ownNote = own,
    };
}

std::string allowanceTitle(int64_t allowance) {
    return AdminTexts::counted(allowance, "invite") + " a month";
}

std::string daysTitle(int64_t days) {
    return "For " + AdminTexts::counted(days, "day");
}

std::string backToDefaultTitle() {
    return "Back to " + decimal(MemberInvite::monthlyAllowance);
}

// Only an absent allowance falls back to the default; one set to 0 starts the stepper at 0.
int64_t startingAllowance(const AdminMember& member) {
    return member.inviteAllowance.value_or(MemberInvite::monthlyAllowance);
}

std::string_view rawValue(Ask ask) {
    switch (ask) {
    case Ask::notice:
        return "notice";
    case Ask::rename:
        return "rename";
    case Ask::suspend:
        return "suspend";
    }
    // Reached only by a value outside the enum. Without a return here, running off the end would
    // be undefined behaviour.
    return {};
}

// Compares against rawValue, so the spellings live in one place, and the match is exact: "Rename"
// gives nothing. A new Ask must be added to this list too, or its text won't be recognised.
std::optional<Ask> askFrom(std::string_view raw) {
    for (const Ask ask : {Ask::notice, Ask::rename, Ask::suspend}) {
        if (rawValue(ask) == raw) {
            return ask;
        }
    }
    return std::nullopt;
}

// The notice's note depends on the member's status at the time of the call. A suspension has no
// note, which the sheet takes as no note line at all.
AskSheet askSheet(Ask ask, const AdminMember& member) {
    switch (ask) {
    case Ask::notice:
        return {Sentence::of("Send %1 a notice", {member.name}),
                member.status == Status::offline ? "They'll see it at their next sign-on."
                                                 : "They'll see it right away.",
                "Send"};
    case Ask::rename:
        return {Sentence::of("Rename %1", {member.name}),
                "For offensive names. There's no cooldown; the old name is held like any rename, and their "
                "buddies "
                "are told.",
                "Rename"};
    case Ask::suspend:
        return {Sentence::of("Suspend %1", {member.name}), std::nullopt, "Suspend\u2026"};
    }
    return {};
}

// An empty optional means the sheet can be confirmed, which is how confirmEnabled reads it. The
// views returned point at constants, so they stay valid after the call. A suspension has nothing
// to wait for, since its number of days always has a value.
std::optional<std::string_view> confirmNotYet(Ask ask, const Inputs& inputs) {
    switch (ask) {
    case Ask::notice:
        return inputs.noticeText.empty() ? std::optional(noNoticeText) : std::nullopt;
    case Ask::rename:
        return inputs.newName.empty() ? std::optional(noNewNameText) : std::nullopt;
    case Ask::suspend:
        return std::nullopt;
    }
    return std::nullopt;
}

// Keeps what a sheet asks apart from what gets sent: the pane passes the result to action along
// with the sheet's own member.
Act confirmAct(Ask ask) {
    switch (ask) {
    case Ask::notice:
        return Act::notice;
    case Ask::rename:
        return Act::rename;
    case Ask::suspend:
        return Act::suspend;
    }
    return Act::notice;
}

} // namespace velmorin::MemberDetailRules
