// Whether to trust the server's certificate: pinned, system-trusted, or a question to the member.
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"

namespace velmorin {

void ChatClient::setTrustPrompt(std::optional<TrustPrompt> prompt) {
    trustPrompt_ = std::move(prompt);
    emit trustPromptChanged();
}

std::optional<bool> ChatClient::shouldTrust(const std::string& server, const std::string& fingerprint,
                                            bool systemTrusted, std::function<void(bool)> then) {
    auto pins = ServerTrust::pinned(defaults_);
    std::optional<std::string> previous;
    if (auto it = pins.find(server); it != pins.end()) {
        previous = it->second;
    }
    if (previous == fingerprint) {
        Log::connection().info("certificate for " + server + " matches the trusted fingerprint");
        return true;
    }
    if (systemTrusted) {
        Log::connection().info("certificate for " + server + " is trusted by the system (" + fingerprint +
                               ")");
        // A system-trusted certificate is pinned only in place of an older pin.
        if (previous) {
            pins[server] = fingerprint;
            ServerTrust::setPinned(defaults_, pins);
        }
        return true;
    }
    Log::connection().info("asking whether to trust " + server + ": " + fingerprint +
                           (previous ? " (previously " + *previous + ")" : std::string()));
    QPointer<ChatClient> self(this);
    UserDefaults* defaults = &defaults_;
    setTrustPrompt(TrustPrompt(server, fingerprint, previous,
                               [self, defaults, server, fingerprint, then = std::move(then)](bool trusted) {
                                   Log::connection().info(std::string("user ") +
                                                          (trusted ? "trusted" : "did not trust") + " " +
                                                          server);
                                   if (self) {
                                       self->setTrustPrompt(std::nullopt);
                                   }
                                   if (trusted) {
                                       auto pins = ServerTrust::pinned(*defaults);
                                       pins[server] = fingerprint;
                                       ServerTrust::setPinned(*defaults, pins);
                                   } else if (self) {
                                       self->userRejectedCertificate_ = true;
                                   }
                                   then(trusted);
                               }));
    return std::nullopt;
}

bool ChatClient::outlivedByTrustQuestion() {
    if (!trustWait_ || trustWait_->serial != connectionSerial_) {
        return false;
    }
    if (!trustWait_->answered) {
        // The question stays; the member's answer decides what happens next.
        Log::connection().info(
            "the connection closed while the trust question was open; connecting again once trusted");
        trustWait_->closed = true;
        tearDownConnection();
        return true;
    }
    // Trusted, and the handshake went on over a connection the server had already given up on: nothing
    // came from it. Once more, at once; the certificate is pinned now, so nobody is asked again.
    Log::connection().info(
        "the connection closed before the server answered the trusted handshake; connecting again");
    const Mode mode = trustWait_->mode;
    connectToServer(mode);
    return true;
}

void ChatClient::trustQuestionAnswered(uint64_t serial, bool trusted) {
    if (!trustWait_ || trustWait_->serial != serial) {
        return;
    }
    trustWait_->answered = true;
    if (!trustWait_->closed) {
        return;
    }
    const Mode mode = trustWait_->mode;
    trustWait_.reset();
    if (trusted) {
        Log::connection().info("connecting again after the member trusted the server");
        connectToServer(mode);
    } else {
        // Ends the sign-on as any refusal does.
        connectionLost(
            ConnectionError{ConnectionError::Kind::tls, "the server's certificate was not trusted"});
    }
}

} // namespace velmorin
