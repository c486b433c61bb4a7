// The demo world's operator desk: an operator account with reports, problems, an audit log and a
// letter in the host's inbox to look at.
#include "testing/demo/demo_world.hpp"

#include <QDateTime>

namespace velmorin::testing {

void DemoWorld::addOperatorDesk() {
    LoopbackServer::Account& desk = server_->addAccount(operatorName, operatorPassword_);
    desk.avatar = "\U0001F6E1\uFE0F";
    LoopbackAdmin& admin = server_->admin();
    admin.operators.insert(operatorName);
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const auto number = [this](const char* name) { return server_->account(name)->number; };
    admin.reports = {
        AdminReport{.id = 1, .reason = ReportReason::spam, .note = "Keeps sending the same link.",
                    .evidence = {{.from = "Alan", .text = "Win a prize at example.net!", .at = now - 3'600'000}},
                    .at = now - 3'500'000, .target = number("Alan"), .targetName = "Alan", .reportedAs = "Alan",
                    .reporter = number("Ada"), .reporterName = "Ada", .open = true},
        AdminReport{.id = 2, .reason = ReportReason::harassment, .note = "Rude in the lobby.",
                    .evidence = {{.from = "Linus", .text = "Your patch is garbage.", .at = now - 7'200'000}},
                    .at = now - 7'000'000, .target = number("Linus"), .targetName = "Linus", .reportedAs = "Linus",
                    .reporter = number("Hedy"), .reporterName = "Hedy", .room = std::string("The Lobby"), .open = true},
    };
    admin.content.problems = {
        AdminProblem{.id = 1, .at = now - 600'000, .kind = "signUp", .member = std::string("n00b"),
                     .text = "A sign-up was refused: the name is taken."},
        AdminProblem{.id = 2, .at = now - 1'800'000, .kind = "upload", .member = std::string("Hedy"),
                     .memberNumber = number("Hedy"), .text = "A picture upload was larger than allowed."},
    };
    admin.audit = {
        AdminAuditEntry{.at = now - 86'400'000, .actor = operatorName, .action = "warn", .target = number("Linus"),
                        .detail = "Tone in the lobby"},
        AdminAuditEntry{.at = now - 43'200'000, .actor = operatorName, .action = "announce", .detail = "Welcome, everyone"},
    };
    server_->writeToHost("Grace", "Hello! Can I host a compiler meetup in the Workshop?");
}

} // namespace velmorin::testing
