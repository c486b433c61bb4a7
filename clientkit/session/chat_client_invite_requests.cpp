// The member's invite codes and warning another member. The server's answers that change state
// (the invite list) reach the dispatcher.
#include "clientkit/session/session_messages.hpp"

#include <variant>

namespace velmorin {

// Loading and cancelling invites just send a message, while creating one and warning a member wait
// for the reply and report through the caller's done.
void ChatClient::loadInvites() { send(client::GetInvites{}); }

void ChatClient::createInvite(RefusalDone done) {
    request(client::CreateInvite{}, [done](const ServerMessage& reply) {
        // An error hands done its text and returns true. Any other reply hands done nullopt and
        // returns false, which leaves it to the dispatcher.
        const auto* error = std::get_if<server::Error>(&reply);
        done(error != nullptr ? std::optional<std::string>(error->message) : std::nullopt);
        return error != nullptr;
    });
}

void ChatClient::cancelInvite(const std::string& code) { send(client::CancelInvite{.code = code}); }

void ChatClient::warn(const std::string& name, bool anonymous, WarnDone done) {
    request(client::Warn{.name = name, .anonymous = anonymous}, [anonymous, done](const ServerMessage& reply) {
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            done(error->message);
            return true;
        }
        if (const auto* sent = std::get_if<server::WarnSent>(&reply)) {
            // The name and level come from the reply: Ann at 20, warned anonymously, gives "You
            // warned Ann anonymously. Their warning level is now 20%."
            done("You warned " + sent->name + (anonymous ? " anonymously" : "") + ". Their warning level is now " +
                 std::to_string(sent->level) + "%.");
            return true;
        }
        return false;
    });
}

} // namespace velmorin
