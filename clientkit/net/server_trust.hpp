#pragma once
// Which server certificates the member trusts. A certificate the system trusts is accepted; a
// certificate the member accepted by hand is pinned by its SHA-256 fingerprint for that host and port
// (trust on first use); anything else becomes a question to the member.
#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

class UserDefaults;

struct ServerTrust {
    static constexpr std::string_view pinsKey = "trustedServerFingerprints";

    // "host:port" with the host lower-cased: names a server in the pin table, questions and log lines.
    static std::string key(std::string_view host, uint16_t port);

    // The pin table; a missing or malformed table reads as empty.
    static std::map<std::string, std::string> pinned(const UserDefaults& defaults);
    static void setPinned(UserDefaults& defaults, const std::map<std::string, std::string>& pins);
};

// A question to the member: trust this certificate for this server? `answer` must be called exactly
// once, true to trust; later calls do nothing.
struct TrustPrompt {
    QUuid id;
    std::string server;
    std::string fingerprint;
    std::optional<std::string> previousFingerprint;
    std::function<void(bool)> answer;

    TrustPrompt(std::string server, std::string fingerprint, std::optional<std::string> previousFingerprint,
                std::function<void(bool)> answer);
};

} // namespace velmorin
