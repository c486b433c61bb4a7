#pragma once
// The loopback server's operator side: which accounts are operators (their welcome lists "admin"),
// the server information and invite codes the admin queries read, and what the actions change.
// Actions confirmed with a password are refused with badCredentials unless it is the operator's own;
// "resetPassword" gives the member a new temporary password and returns it as the one code. Members,
// their moderation, the reports members file and the audit log are in loopback_admin_members.cpp.
//
// Hooks: answer the next admin request of a case with another message or with none, and hold every
// admin answer until the test releases them.
#include "protocol/records/admin/admin_audit_entry.hpp"
#include "protocol/records/admin/admin_invite.hpp"
#include "protocol/records/admin/admin_report.hpp"
#include "protocol/records/admin/admin_server_info.hpp"
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/server_message.hpp"
#include "testing/server/loopback_admin_content.hpp"
#include "testing/server/loopback_admin_members.hpp"
#include "testing/server/loopback_e2e.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace velmorin::testing {

struct LoopbackAdmin {
    using Scripted = ScriptedAnswer;
    // An answer kept while answers are held: the connection's number, the request's tag, the answer.
    struct Held {
        int connection = 0;
        std::optional<int64_t> tag;
        ServerMessage reply;
    };

    // Lower-cased names of the operators.
    std::set<std::string> operators;
    AdminServerInfo server;
    // On: the "server" query carries the counts the server keeps itself (statistics, open reports, bans
    // and suspensions), and its message of the day and operators where `server` has none, as a running
    // server's would (the demo world). Off: exactly what `server` holds, as a test set it.
    bool countsItself = false;
    std::vector<AdminInvite> invites;
    // Rooms' records, pictures, gallery shares and problems (loopback_admin_content.hpp).
    LoopbackContent content;
    // By member number (loopback_admin_members.cpp).
    std::map<int64_t, LoopbackModeration> members;
    // The reports members filed, by ascending id.
    std::vector<AdminReport> reports;
    // Every action carried out, oldest first (loopback_audit.hpp).
    std::vector<AdminAuditEntry> audit;
    // The verdict on the franking proof of a reported line; without one no proof checks out.
    std::function<bool(const ReportProof&)> checkProof;
    // Every action the server carried out, passwords included, in order.
    std::vector<AdminAction> done;
    bool holding = false;
    std::vector<Held> held;

    // The next request of case T (client::AdminQueryMessage or client::AdminActionMessage) whose kind
    // is `kind` gets this reply instead of the server's own; nothing: no reply at all.
    template <class T> void answerNext(std::string kind, std::optional<ServerMessage> reply) {
        scripted.push_back({[kind](const ClientMessage& message) {
                                const T* asked = std::get_if<T>(&message);
                                return asked != nullptr && kindOf(*asked) == kind;
                            },
                            std::move(reply)});
    }
    std::deque<Scripted> scripted;

    static const std::string& kindOf(const client::AdminQueryMessage& message) { return message.query.kind; }
    static const std::string& kindOf(const client::AdminActionMessage& message) {
        return message.action.kind;
    }
};

} // namespace velmorin::testing
