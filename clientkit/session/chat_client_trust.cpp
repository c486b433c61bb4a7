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
        Log::connection().info("certificate for " + server + " is trusted by the system (" + fingerprint + ")");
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
                                   Log::connection().info(std::string("user ") + (trusted ? "trusted" : "did not trust") +
                                                          " " + server);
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

} // namespace velmorin
