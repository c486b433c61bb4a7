// The member's invite codes. The server's answers that change them (the invite list) reach the
// dispatcher, which stores them in myInvites().
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"

#include <variant>

namespace velmorin {

void Account::loadInvites() { session_.send(client::GetInvites{}); }

void Account::createInvite(RefusalDone done) {
    session_.request(
        client::CreateInvite{},
        [done](const ServerMessage& reply) {
            const auto* error = std::get_if<server::Error>(&reply);
            if (done) {
                done(error != nullptr ? std::optional<std::string>(error->message) : std::nullopt);
            }
            // A new invite comes as the invite list, which the dispatcher applies.
            return error != nullptr ? Reply::taken : Reply::shared;
        },
        lostHandler(done));
}

void Account::cancelInvite(const std::string& code) { session_.send(client::CancelInvite{.code = code}); }

} // namespace velmorin
