// The session's keyring work, handed to the keyring's worker: a save can wait a minute on an unlock
// prompt, and the windows go on meanwhile.
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/session/chat_client.hpp"

#include <cstdint>

namespace velmorin {

void ChatClient::inKeyring(std::optional<Sentence> failure, std::function<void()> steps,
                           std::string_view kind, std::function<void()> then) {
    KeychainQueue::Done done = [this, attempt = signOnAttempt_, failure = std::move(failure),
                                then = std::move(then)](const KeychainQueue::Failure& failed) {
        if (then && attempt == signOnAttempt_) {
            then();
        }
        if (!failed) {
            return;
        }
        Log::session().error("keyring unavailable: " + *failed);
        // An answer for an earlier sign-on says nothing about the account signed on now.
        if (failure && attempt == signOnAttempt_) {
            setLastError(*failure);
        }
    };
    if (kind.empty()) {
        KeychainQueue::run(this, std::move(steps), std::move(done));
        return;
    }
    // One of each kind per session waits, however many the server asks for.
    KeychainQueue::replace(std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ":" + std::string(kind),
                           this, std::move(steps), std::move(done));
}

} // namespace velmorin
