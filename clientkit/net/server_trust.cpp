#include "clientkit/net/server_trust.hpp"

#include "clientkit/platform/user_defaults.hpp"
#include "protocol/unicode/unicode.hpp"

#include <memory>

namespace velmorin {

std::string ServerTrust::key(std::string_view host, uint16_t port) {
    return unicode::lowercased(host) + ":" + std::to_string(port);
}

std::map<std::string, std::string> ServerTrust::pinned(const UserDefaults& defaults) {
    return defaults.stringMap(pinsKey).value_or(std::map<std::string, std::string>{});
}

void ServerTrust::setPinned(UserDefaults& defaults, const std::map<std::string, std::string>& pins) {
    defaults.set(pinsKey, pins);
}

TrustPrompt::TrustPrompt(std::string server, std::string fingerprint,
                         std::optional<std::string> previousFingerprint, std::function<void(bool)> answer)
    : id(QUuid::createUuid()), server(std::move(server)), fingerprint(std::move(fingerprint)),
      previousFingerprint(std::move(previousFingerprint)) {
    // Copies of the prompt share one "answered" flag, so the handshake is completed exactly once.
    // The answer may drop the prompt that holds this function, so the call keeps its own reference.
    auto answered = std::make_shared<bool>(false);
    auto action = std::make_shared<std::function<void(bool)>>(std::move(answer));
    this->answer = [answered, action](bool trust) {
        if (*answered) {
            return;
        }
        *answered = true;
        const auto keep = action;
        (*keep)(trust);
    };
}

} // namespace velmorin
