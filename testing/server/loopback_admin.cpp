// The loopback server's operator side: the "server" and "invites" queries, invite batches and
// revoking, the server settings the Server pane changes, and password checks. Members and reports
// are in loopback_admin_members.cpp.
#include "protocol/records/admin/approval_mode.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_audit.hpp"
#include "testing/server/loopback_server.hpp"

#include <QDateTime>

#include <algorithm>

namespace velmorin::testing {

// Answers operators' queries and actions from the state in admin_, and gives tests control over
// when and what it answers. A request first looks for a scripted reply, then needs an operator's
// name, and an action may also need the operator's password. Queries gather an AdminData from
// memberData(), serverInfo() and answerContent(); actions go through carryOut(), which tries
// content, then invites, then moderation, then the server settings. Replies leave through
// answerAdmin(), which queues them while holding is on. Releasing clears that flag, empties the
// queue and writes the answers in order, dropping those whose connection is gone.
void LoopbackServer::releaseAdminAnswers() {
    admin_.holding = false;
    for (const LoopbackAdmin::Held& one : std::exchange(admin_.held, {})) {
        if (Peer* peer = peerNumbered(one.connection)) {
            write(*peer, one.reply, one.tag);
        }
    }
}

// A held answer keeps the connection's number rather than the Peer, so the connection may close
// before releaseAdminAnswers() looks it up again.
void LoopbackServer::answerAdmin(Peer& peer, const Tag& tag, const ServerMessage& reply) {
    if (admin_.holding) {
        admin_.held.push_back({peer.number, tag, reply});
        return;
    }
    write(peer, reply, tag);
}

AdminServerInfo LoopbackServer::serverInfo() {
    // Works on a copy: the counts and fallbacks filled in below go out with one reply and leave
    // admin_.server as the test set it.
    AdminServerInfo info = admin_.server;
    if (!admin_.countsItself) {
        return info;
    }
    info.stats = currentStats();
    info.openReports =
        std::ranges::count_if(admin_.reports, [](const AdminReport& report) { return report.open; });
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    info.banned =
        std::ranges::count_if(admin_.members, [](const auto& entry) { return entry.second.banned; });
    // A banned member counts under banned alone, even with a suspension still running, and a
    // suspension whose time has passed no longer counts.
    info.suspended = std::ranges::count_if(admin_.members, [now](const auto& entry) {
        return !entry.second.banned && entry.second.suspendedUntil && *entry.second.suspendedUntil > now;
    });
    if (info.motd.empty()) {
        info.motd = options_.motd;
    }
    // The keys of accounts_ are compared with the lower-cased operator names, while the list
    // carries each account's name as it is written.
    if (info.operators.empty()) {
        for (const auto& [key, account] : accounts_) {
            if (admin_.operators.contains(key)) {
                info.operators.push_back(account.name);
            }
        }
    }
    return info;
}

bool LoopbackServer::adminQuery(Peer& peer, const Tag& tag, const client::AdminQueryMessage& message) {
    // The script comes before the operator check, so a scripted reply also reaches a member who is
    // no operator. With no reply in the script the request still counts as handled, and the client
    // hears nothing.
    if (const auto script = takeScripted(admin_.scripted, message)) {
        if (script->reply) {
            answerAdmin(peer, tag, *script->reply);
        }
        return true;
    }
    const Account* mine = me(peer);
    if (!admin_.operators.contains(unicode::lowercased(mine->name))) {
        answerAdmin(peer, tag,
                    server::Error{.message = "Only operators can do that.", .code = ErrorCode::notOperator});
        return true;
    }
    AdminData data;
    if (std::optional<AdminData> members = memberData(message.query)) {
        data = std::move(*members);
    } else if (message.query.kind == "server") {
        data.server = serverInfo();
    } else if (message.query.kind == "invites") {
        data.invites = admin_.invites;
    }
    // Adds the content kinds to the same data. A kind that no step knows is answered with an
    // AdminData left empty, not with an error.
    answerContent(message.query, data);
    answerAdmin(peer, tag, server::AdminDataMessage{.data = data});
    return true;
}

bool LoopbackServer::adminAction(Peer& peer, const Tag& tag, const client::AdminActionMessage& message) {
    if (const auto script = takeScripted(admin_.scripted, message)) {
        if (script->reply) {
            answerAdmin(peer, tag, *script->reply);
        }
        return true;
    }
    Account* mine = me(peer);
    const AdminAction& action = message.action;
    if (!admin_.operators.contains(unicode::lowercased(mine->name))) {
        answerAdmin(peer, tag,
                    server::Error{.message = "Only operators can do that.", .code = ErrorCode::notOperator});
        return true;
    }
    // Checked after the operator test, so someone who is no operator gets notOperator whatever
    // password they sent. Nothing has been recorded or changed yet at this point.
    if (action.needsPassword() && action.password != mine->password) {
        answerAdmin(peer, tag,
                    server::Error{.message = "Wrong password.", .code = ErrorCode::badCredentials});
        return true;
    }
    // The log's length before the action shows whether carryOut() filed an entry itself. If it did
    // not and the reply is AdminDone, a general entry is added below; a refused action adds none.
    const std::size_t filed = admin_.audit.size();
    const ServerMessage reply = carryOut(*mine, action);
    // Member actions file their own entry, with the member they reached.
    if (std::holds_alternative<server::AdminDone>(reply) && admin_.audit.size() == filed) {
        appendAudit(admin_.audit, stamp(), mine->name, action);
    }
    answerAdmin(peer, tag, reply);
    return true;
}

ServerMessage LoopbackServer::carryOut(Account& operatorAccount, const AdminAction& action) {
    // Recorded before any branch decides, so an action that is refused further down is in done as
    // well. One stopped by the operator or password check never gets here.
    admin_.done.push_back(action);
    if (auto reply = carryOutContent(operatorAccount, action)) {
        return *reply;
    }
    const std::string& kind = action.kind;
    const std::string text = utf8Or(action.text);
    AdminServerInfo& info = admin_.server;
    if (kind == "createInvites") {
        server::AdminDone made{.message = "Made the codes.", .codes = std::vector<std::string>{}};
        // No count makes one code; a count of 0 makes none and still answers AdminDone with an
        // empty list.
        for (int64_t made_count = 0; made_count < action.count.value_or(1); ++made_count) {
            AdminInvite invite{.code = makeID("INV"),
                               .createdAt = stamp(),
                               .maxUses = action.uses.value_or(1),
                               .note = text,
                               .status = "available",
                               .createdBy = operatorAccount.name,
                               .welcome = action.welcome};
            if (action.days) {
                // Days become milliseconds on top of createdAt: 2 days add 172,800,000. Without
                // days the invite gets no expiry here.
                invite.expiresAt = invite.createdAt + static_cast<int64_t>(*action.days * 86'400'000);
            }
            // The code is copied into the reply before the next line moves the invite away.
            made.codes->push_back(invite.code);
            admin_.invites.push_back(std::move(invite));
        }
        return made;
    }
    if (kind == "revokeInvite") {
        for (AdminInvite& invite : admin_.invites) {
            if (invite.code == text) {
                // The invite stays in the list with its new status, so the "invites" query still
                // shows it.
                invite.status = "revoked";
                return server::AdminDone{.message = "Revoked " + text + "."};
            }
        }
        return server::Error{.message = "No such code.", .code = ErrorCode::invalidInvite};
    }
    if (std::optional<ServerMessage> moderated = moderate(operatorAccount, action)) {
        return *moderated;
    }
    if (kind == "setMotd") {
        info.motd = text;
    } else if (kind == "setRules") {
        // Empty text goes back to the built-in rules and clears rulesCustom; any other text is
        // stored and sets it.
        info.rules = text.empty() ? std::optional<std::string>("The built-in rules.") : std::optional(text);
        info.rulesCustom = !text.empty();
    } else if (kind == "setHostWelcome") {
        info.hostWelcome = text.empty() ? std::string("The built-in welcome.") : text;
    } else if (kind == "setMinimumAge") {
        info.minimumAge = std::stoll(text);
    } else if (kind == "mediaApproval") {
        info.mediaApprovalMode = text;
        // The flag follows from the mode, so the two have to change together. Without days in the
        // action, mediaNewDays keeps its earlier value.
        info.mediaApproval = text != ApprovalMode::off;
        if (action.days) {
            info.mediaNewDays = static_cast<int64_t>(*action.days);
        }
    }
    return server::AdminDone{.message = "Done: " + kind + "."};
}

} // namespace velmorin::testing
