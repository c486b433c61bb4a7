// The loopback server's operators and members: the "members" and "reports" queries, the actions on a
// member (each carried out on the member's connection too: a kick, ban or suspension tells them why
// and closes it, and a ban or suspension refuses their sign-on until it is lifted), reports filed with
// "report" and their resolution, and an audit entry for every one of these actions.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_audit.hpp"
#include "testing/server/loopback_server.hpp"

#include <QDateTime>
#include <QTcpSocket>

#include <algorithm>
#include <charconv>

namespace velmorin::testing {
namespace {

// Keeps the operators' view of members: who they are, what was reported about them and what was
// done to them. Moderation records are kept by member number, so they survive a rename, while
// connections and operator rights go by name. moderate() changes a record and tells the member at
// once through tell() or putOff(), or leaves a notice that tellNotices() hands over later.
// restriction() reads the same record to refuse a sign-on. Successful actions file their own audit
// entry, which keeps adminAction() from adding a second one.
constexpr int64_t dayMs = 86'400'000;

// Both sides are case-folded, so "ANN" is found in "Joanna". An empty part is found in any text.
bool mentions(const std::string& text, const std::string& part) {
    return unicode::caseFolded(text).find(unicode::caseFolded(part)) != std::string::npos;
}

// "1002" or "#1002"; nothing for any other text.
std::optional<int64_t> numberIn(std::string_view text) {
    if (text.starts_with('#')) {
        text.remove_prefix(1);
    }
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that doesn't fit and still reports success, so
    // "12ab" would pass as 12 without the check on end. A lone "#" is empty by now, and a number
    // too large for 64 bits sets the error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// What the member is told beside the event: nothing for an empty reason.
std::string because(const std::optional<std::string>& reason) {
    // The text starts with a space so that it can follow a finished sentence: "This account is
    // banned." becomes "This account is banned. Reason: spam".
    return reason && !reason->empty() ? " Reason: " + *reason : std::string();
}

std::string dayCount(int64_t days) {
    return std::to_string(days) + (days == 1 ? " day" : " days");
}

server::Error memberRefusal(std::string message, ErrorCode code = ErrorCode::badRequest) {
    return server::Error{.message = std::move(message), .code = std::move(code)};
}

} // namespace

// Returns nothing for kinds other than "members" and "reports", which tells adminQuery() to look
// at its own kinds.
std::optional<AdminData> LoopbackServer::memberData(const AdminQuery& query) {
    if (query.kind == "members") {
        const std::string text = utf8Or(query.text);
        const std::optional<int64_t> number = numberIn(text);
        std::vector<AdminMember> found;
        for (const auto& [key, member] : accounts_) {
            // Creates a default record for a member who has none yet, so the search below needs no
            // separate case for them.
            const LoopbackModeration& moderation = admin_.members[member.number];
            // Empty text lists everyone. "1002" finds member 1002 and also members with those
            // digits in a present or former name. When the text is no number, the empty optional
            // equals no member's number.
            const bool matches =
                text.empty() || number == member.number || mentions(member.name, text) ||
                std::any_of(moderation.formerNames.begin(), moderation.formerNames.end(),
                            [&](const FormerName& former) { return mentions(utf8Of(former.name), text); });
            if (matches) {
                found.push_back(adminMemberOf(member));
            }
        }
        // accounts_ is kept by name, so the order by number has to be made here.
        std::sort(found.begin(), found.end(),
                  [](const AdminMember& a, const AdminMember& b) { return a.number < b.number; });
        return AdminData{.members = std::move(found)};
    }
    if (query.kind == "reports") {
        std::vector<AdminReport> listed;
        // Newest first.
        for (auto report = admin_.reports.rbegin(); report != admin_.reports.rend(); ++report) {
            if (!report->open && !query.includeResolved.value_or(false)) {
                continue;
            }
            // A copy, so that putting in present names leaves the filed report alone. When no
            // account has the number any more, the names from the time of filing stay.
            AdminReport shown = *report;
            for (const auto& [key, member] : accounts_) {
                if (member.number == shown.target) {
                    shown.targetName = member.name;
                }
                if (member.number == shown.reporter) {
                    shown.reporterName = member.name;
                }
            }
            // Counts resolved reports too, whether or not the query asked to list them.
            shown.otherReports =
                std::count_if(admin_.reports.begin(), admin_.reports.end(), [&](const AdminReport& other) {
                    return other.target == shown.target && other.id != shown.id;
                });
            listed.push_back(std::move(shown));
        }
        return AdminData{.reports = std::move(listed)};
    }
    return std::nullopt;
}

AdminMember LoopbackServer::adminMemberOf(const Account& account) {
    LoopbackModeration& moderation = admin_.members[account.number];
    // Each call walks the whole report list once with its own test, so the three counts follow the
    // reports and need no upkeep when one is filed or resolved.
    const auto about = [&](auto&& counted) {
        return static_cast<int64_t>(std::count_if(admin_.reports.begin(), admin_.reports.end(), counted));
    };
    // A country in the moderation record wins over the one in the profile. A member counts as
    // listed when there is a profile and its searchable setting isn't false.
    return AdminMember{
        .number = account.number,
        .name = account.name,
        .avatar = account.avatar,
        .status = presenceOf(account).status,
        .memberSince = account.memberSince,
        .lastSeen = moderation.lastSeen,
        .formerNames = moderation.formerNames,
        .country = moderation.country ? moderation.country
                                      : (account.profile ? account.profile->country : std::nullopt),
        .invite = moderation.invite,
        .invitedBy = moderation.invitedBy,
        .isOperator = admin_.operators.contains(unicode::lowercased(account.name)),
        .banned = moderation.banned,
        .suspendedUntil = moderation.suspendedUntil,
        .restrictionReason = moderation.restrictionReason,
        .reportsAbout = about([&](const AdminReport& report) { return report.target == account.number; }),
        .openReportsAbout =
            about([&](const AdminReport& report) { return report.target == account.number && report.open; }),
        .reportsFiled = about([&](const AdminReport& report) { return report.reporter == account.number; }),
        .listed = account.profile.has_value() && account.profile->searchable != false,
        .inviteAllowance = moderation.inviteAllowance,
        .invitesThisMonth = account.invitesMade,
        .invited = moderation.invited,
        .pushDevices = moderation.pushDevices,
        .warning = moderation.warning,
        .invisible = account.invisible,
    };
}

void LoopbackServer::fileReport(const Account& reporter, const client::Report& message) {
    const Account* target = account(message.name);
    // The id is one more than the last report's, starting at 1, which keeps the list in ascending
    // order as long as reports are only appended. A name that matches no account gives target 0
    // and an empty targetName, while reportedAs still keeps the name the reporter sent.
    AdminReport report{.id = admin_.reports.empty() ? 1 : admin_.reports.back().id + 1,
                       .reason = message.reason,
                       .note = message.note.value_or(""),
                       .evidence = message.evidence.value_or(std::vector<ReportedLine>{}),
                       .at = stamp(),
                       .target = target != nullptr ? target->number : 0,
                       .targetName = target != nullptr ? target->name : std::string(),
                       .reportedAs = message.name,
                       .reporter = reporter.number,
                       .reporterName = reporter.name,
                       .room = message.room,
                       .share = message.share,
                       .open = true};
    // The server gives the verdict on each proof; the client's, if it sent one, counts for nothing.
    for (ReportedLine& line : report.evidence) {
        line.verified.reset();
        // A line without proof ends with no verdict at all. One with proof gets true or false, and
        // false when the test set no checkProof.
        if (line.proof) {
            line.verified = admin_.checkProof && admin_.checkProof(*line.proof);
        }
    }
    admin_.reports.push_back(std::move(report));
}

std::optional<server::SignOnFailed> LoopbackServer::restriction(const Account& account) {
    const LoopbackModeration& moderation = admin_.members[account.number];
    // The ban is looked at first, so a member who is both banned and suspended is told of the ban.
    if (moderation.banned) {
        return server::SignOnFailed{.reason =
                                        "This account is banned." + because(moderation.restrictionReason),
                                    .code = ErrorCode::banned};
    }
    // A suspension ends by the clock alone: once its time has passed it is ignored here, though
    // the record keeps it until an "unban" or a new suspension.
    if (moderation.suspendedUntil && *moderation.suspendedUntil > QDateTime::currentMSecsSinceEpoch()) {
        // The end is written in UTC, so the text doesn't depend on the time zone of the machine.
        const QString until =
            QDateTime::fromMSecsSinceEpoch(*moderation.suspendedUntil, Qt::UTC).toString(Qt::ISODate);
        return server::SignOnFailed{.reason = "This account is suspended until " + until.toStdString() + "." +
                                              because(moderation.restrictionReason),
                                    .code = ErrorCode::suspended};
    }
    return std::nullopt;
}

void LoopbackServer::tellNotices(const Account& account) {
    // The list is emptied as it is taken, so each notice is told once and a later sign-on doesn't
    // repeat it.
    for (const std::string& notice : std::exchange(admin_.members[account.number].notices, {})) {
        tell(account.name, server::Error{.message = notice, .code = ErrorCode::operatorNotice});
    }
}

void LoopbackServer::putOff(const std::string& member, ErrorCode code, const std::string& why) {
    // The message is written before the sockets are closed; the other way round the member would
    // lose the reason.
    tell(member, server::Error{.message = why, .code = std::move(code)});
    for (auto& peer : peers_) {
        // Goes through all peers without stopping at the first, so every connection the member has
        // open is closed.
        if (peer->socket && peer->member && unicode::caseInsensitiveEqual(*peer->member, member)) {
            // What was written still goes out before the connection closes.
            QTcpSocket* socket = peer->socket;
            socket->disconnectFromHost();
        }
    }
}

std::optional<ServerMessage> LoopbackServer::moderate(const Account& operatorAccount,
                                                      const AdminAction& action) {
    // Every kind listed here except the last has its own branch below, and whatever is left over
    // at the end is treated as "setInviteAllowance". A new kind therefore needs a branch of its
    // own before that.
    static const std::set<std::string> memberKinds{"notice",
                                                   "kick",
                                                   "suspend",
                                                   "ban",
                                                   "unban",
                                                   "rename",
                                                   "resetPassword",
                                                   "clearWarning",
                                                   "testNotification",
                                                   "setInviteAllowance"};
    const std::string& kind = action.kind;
    const std::string reason = utf8Or(action.reason);
    // An empty reason becomes no reason, so because() adds nothing and the record stores none.
    const std::optional<std::string> kept = reason.empty() ? std::nullopt : std::optional(reason);
    auto audit = [&](std::optional<int64_t> target, std::string detail) {
        // Called once an action has succeeded. Refusals return earlier and leave the log as it
        // was.
        appendAudit(admin_.audit, AdminAuditEntry{.at = stamp(),
                                                  .actor = operatorAccount.name,
                                                  .action = kind,
                                                  .target = target,
                                                  .detail = std::move(detail)});
    };
    // What a kick, suspension or ban does to the member, also when resolving a report.
    auto restrict = [&](Account& member, std::string_view how, int64_t days) {
        LoopbackModeration& moderation = admin_.members[member.number];
        // Anything other than "kick" and "ban" is taken as a suspension, so callers have to sort
        // out other words first. A kick stores nothing, and the member may sign on again straight
        // away.
        if (how == "kick") {
            putOff(member.name, ErrorCode::kicked, "An operator signed you off." + because(kept));
            return;
        }
        // Replaces the reason of an earlier restriction, also when this one comes without any.
        moderation.restrictionReason = kept;
        if (how == "ban") {
            // Stored before putOff() closes the connection, so a client that signs on again at
            // once already meets the ban.
            moderation.banned = true;
            putOff(member.name, ErrorCode::banned, "Your account is banned." + because(kept));
        } else {
            // Counted from now, in place of an earlier end rather than added to it: 7 days set it
            // 604,800,000 ms ahead.
            moderation.suspendedUntil = QDateTime::currentMSecsSinceEpoch() + days * dayMs;
            putOff(member.name, ErrorCode::suspended,
                   "Your account is suspended for " + dayCount(days) + "." + because(kept));
        }
    };
    auto notify = [&](Account& member, const std::string& text) {
        // A member who is signed on gets the text at once; for one who isn't, it waits in the
        // record until tellNotices() runs.
        if (isSignedOn(member.name)) {
            tell(member.name, server::Error{.message = text, .code = ErrorCode::operatorNotice});
        } else {
            admin_.members[member.number].notices.push_back(text);
        }
    };

    // Handled before the list of member kinds because it names a report, not a member; the member
    // comes from the report's target.
    if (kind == "resolveReport") {
        const auto report = std::find_if(admin_.reports.begin(), admin_.reports.end(),
                                         [&](const AdminReport& one) { return one.id == action.reportID; });
        if (report == admin_.reports.end()) {
            return memberRefusal("There's no such report.", ErrorCode::invalidReport);
        }
        // A report is settled once, so a repeated request can't suspend or warn the member a
        // second time.
        if (!report->open) {
            return memberRefusal("That report is already resolved.", ErrorCode::invalidReport);
        }
        const std::string resolution = action.resolution.value_or("");
        static const std::set<std::string> resolutions{"dismiss", "warn", "kick", "suspend", "ban"};
        // Checked before the member or the report is touched, so an unknown word leaves the report
        // open.
        if (!resolutions.contains(resolution)) {
            return memberRefusal("Choose how to resolve the report.");
        }
        // A week when the operator gives no length. The value matters for "suspend" alone, though
        // it is worked out for each resolution.
        const int64_t days = static_cast<int64_t>(action.days.value_or(7));
        // If no account has the target's number, nobody is warned or put off and the report is
        // still resolved below.
        for (auto& [key, member] : accounts_) {
            if (member.number != report->target) {
                continue;
            }
            if (resolution == "warn") {
                const std::string text = utf8Or(action.text);
                notify(member,
                       text.empty() ? "An operator warned you. Please keep Velmorin friendly." : text);
            } else if (resolution != "dismiss" && (resolution != "kick" || isSignedOn(member.name))) {
                // A kick is skipped when the member isn't signed on, since there is no connection
                // to close. Suspensions and bans reach absent members too, as they are stored in
                // the record.
                restrict(member, resolution, days);
            }
            break;
        }
        report->open = false;
        report->resolution = resolution;
        report->resolutionNote = reason;
        report->resolvedAt = stamp();
        // A suspension over report 4 reads "report 4: suspend for 7 days Reason: spam"; the length
        // is left out for the other resolutions.
        audit(report->target, "report " + std::to_string(report->id) + ": " + resolution +
                                  (resolution == "suspend" ? " for " + dayCount(days) : "") + because(kept));
        return server::AdminDone{.message = "Resolved report " + std::to_string(report->id) + "."};
    }
    // Hands invitation-free kinds such as "setMotd" back to carryOut(), which goes on to the
    // server settings.
    if (!memberKinds.contains(kind)) {
        return std::nullopt;
    }

    Account* member = nullptr;
    for (auto& [key, one] : accounts_) {
        // The target is the number in plain digits, "1002" without the "#" that a member search
        // accepts. A missing target becomes empty text, which matches no number.
        if (std::to_string(one.number) == action.target.value_or("")) {
            member = &one;
        }
    }
    if (member == nullptr) {
        return memberRefusal("No such member.", ErrorCode::noSuchUser);
    }
    // A copy, because a rename changes the account's name while the replies and the audit entry
    // still need the old one.
    const std::string name = member->name;
    const int64_t number = member->number;
    // Looked up by number, so the reference still belongs to the same member after moveAccount().
    LoopbackModeration& moderation = admin_.members[number];
    const bool yourself = number == operatorAccount.number;

    if (kind == "kick" || kind == "suspend" || kind == "ban") {
        if (yourself) {
            return memberRefusal("Kicks, suspensions, and bans don't apply to yourself.");
        }
        // Only a kick needs the member to be signed on; a ban or suspension also works on someone
        // who is away.
        if (kind == "kick" && !isSignedOn(name)) {
            return memberRefusal(name + " isn't signed on.", ErrorCode::notOnline);
        }
        const int64_t days = static_cast<int64_t>(action.days.value_or(7));
        // Whole days are taken before the test, so anything short of one full day is refused.
        if (kind == "suspend" && days < 1) {
            return memberRefusal("Suspend for a day or more.");
        }
        restrict(*member, kind, days);
        // The detail holds the length for a suspension and then the reason, as in "7 days Reason:
        // spam". A kick or ban without a reason files an empty detail.
        audit(number, (kind == "suspend" ? dayCount(days) : std::string()) + because(kept));
        return server::AdminDone{.message = kind == "kick" ? "Signed " + name + " off."
                                            : kind == "ban"
                                                ? "Banned " + name + "."
                                                : "Suspended " + name + " for " + dayCount(days) + "."};
    }
    if (kind == "unban") {
        // Lifts a ban and a suspension together. Clearing the ban alone would leave a running
        // suspension to refuse the next sign-on.
        moderation.banned = false;
        moderation.suspendedUntil.reset();
        moderation.restrictionReason.reset();
        audit(number, because(kept));
        return server::AdminDone{.message = name + " can sign on again."};
    }
    if (kind == "notice") {
        const std::string text = utf8Or(action.text);
        if (text.empty()) {
            return memberRefusal("Write the notice first.");
        }
        // Asks the same question notify() is about to ask, so the reply can say whether the notice
        // went out or waits.
        const bool now = isSignedOn(name);
        notify(*member, text);
        audit(number, text);
        return server::AdminDone{.message = now ? "Sent " + name + " the notice."
                                                : name + " will see the notice at their next sign-on."};
    }
    if (kind == "rename") {
        const std::string to = utf8Or(action.text);
        if (unicode::trimmedBlanks(to).empty()) {
            return memberRefusal("Choose a screen name.", ErrorCode::invalidName);
        }
        // Finding the member's own account isn't a clash, so a new spelling that still leads to
        // the same account is let through.
        if (const Account* other = account(to); other != nullptr && other != member) {
            return memberRefusal("That name is taken.", ErrorCode::nameTaken);
        }
        // Operator rights hang on the lower-cased name, not the number, so they have to move along
        // with it. erase() returns 1 for an operator and 0 for anyone else, which decides whether
        // the new name is added.
        const bool wasOperator = admin_.operators.erase(unicode::lowercased(name)) > 0;
        moveAccount(name, to);
        if (wasOperator) {
            admin_.operators.insert(unicode::lowercased(to));
        }
        moderation.formerNames.push_back(FormerName{.name = name, .until = stamp()});
        // Addressed to the new name because the account has already moved; the message itself
        // carries both names and the unchanged number.
        tell(to, server::Renamed{.number = number, .from = name, .to = to});
        audit(number, name + " to " + to + because(kept));
        return server::AdminDone{.message = "Renamed " + name + " to " + to + "."};
    }
    if (kind == "resetPassword") {
        // Takes the place of the old password at once. The operator gets the new one in the
        // reply's codes, and the audit entry holds just the reason.
        member->password = makeID("temp");
        audit(number, because(kept));
        return server::AdminDone{.message = "Pass this along to " + name + ".",
                                 .codes = std::vector<std::string>{member->password}};
    }
    if (kind == "clearWarning") {
        moderation.warning.reset();
        audit(number, because(kept));
        return server::AdminDone{.message = "Cleared " + name + "'s warning level."};
    }
    if (kind == "testNotification") {
        // An unset device count is taken as 0 and refused.
        const int64_t devices = moderation.pushDevices.value_or(0);
        if (devices < 1) {
            return memberRefusal(name + " hasn't turned on notifications on any device.");
        }
        // Goes up by one for each request, however many devices there are, and is the one thing in
        // the record that changes.
        ++moderation.testNotifications;
        audit(number, {});
        return server::AdminDone{.message = "Sent a test notification to " + std::to_string(devices) +
                                            (devices == 1 ? " device." : " devices.")};
    }
    // setInviteAllowance: no count returns the member to the default.
    if (action.count && (*action.count < 0 || *action.count > 100)) {
        // Both ends are allowed: 0 stops the member from making invites, and 100 is the most. No
        // count skips the test.
        return memberRefusal("An allowance is 0 to 100 invites a month.");
    }
    moderation.inviteAllowance = action.count;
    // The record keeps the missing count as it is, while the audit entry and the reply show the
    // default in its place.
    const int64_t allowance = action.count.value_or(MemberInvite::monthlyAllowance);
    audit(number, std::to_string(allowance) + " a month");
    return server::AdminDone{.message =
                                 name + " can make " + std::to_string(allowance) + " invites a month."};
}

} // namespace velmorin::testing
