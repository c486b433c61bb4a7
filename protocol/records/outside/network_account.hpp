#pragma once
// One outside-network account (AIM-compatible, over OSCAR or TOC) as the member set it up, and the
// words it is built from. The password is not part of it: it lives in the keyring under
// `keychainAccount()`. The accounts are kept as one JSON array in the settings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmorin {

enum class NetworkKind { aim };

struct NetworkKinds {
    static std::string_view rawValue(NetworkKind kind);
    static std::string_view name(NetworkKind kind);
    static std::optional<NetworkKind> from(std::string_view raw);
    static constexpr NetworkKind allCases[] = {NetworkKind::aim};
};

enum class AIMProtocol { oscar, toc };

struct AIMProtocols {
    static std::string_view rawValue(AIMProtocol kind);
    static std::string_view label(AIMProtocol kind);
    static bool canBeInvisible(AIMProtocol kind);
    static uint16_t defaultPort(AIMProtocol kind);
    // Exact and case-sensitive: "OSCAR" is not a raw value.
    static std::optional<AIMProtocol> from(std::string_view raw);
    static constexpr AIMProtocol allCases[] = {AIMProtocol::oscar, AIMProtocol::toc};
};

// How an outside account presents itself on its network.
class NetworkStatus {
public:
    // Follows the main session's away message and invisibility.
    struct Velmorin {
        bool operator==(const Velmorin&) const = default;
    };
    struct Available {
        bool operator==(const Available&) const = default;
    };
    // Away with this account's own message, which may be empty.
    struct Away {
        std::string message;
        bool operator==(const Away&) const = default;
    };
    struct Invisible {
        bool operator==(const Invisible&) const = default;
    };
    using Value = std::variant<Velmorin, Available, Away, Invisible>;

    NetworkStatus() = default;
    template <typename T> NetworkStatus(T value) : value_(std::move(value)) {} // NOLINT: every case converts

    static NetworkStatus velmorin() { return Velmorin{}; }
    static NetworkStatus available() { return Available{}; }
    static NetworkStatus away(std::string message) { return Away{std::move(message)}; }
    static NetworkStatus invisible() { return Invisible{}; }

    const Value& value() const { return value_; }
    bool isAway() const { return std::holds_alternative<Away>(value_); }
    // The own away message of an `away` status.
    const std::string* awayMessage() const;
    bool operator==(const NetworkStatus&) const = default;
    std::size_t hash() const;

private:
    Value value_;
};

struct NetworkAccount {
    // The upper-case hyphenated UUID; fixed for the account's life.
    std::string id;
    NetworkKind network = NetworkKind::aim;
    // As the member typed it, spaces and capitals kept.
    std::string screenName;
    std::string host;
    uint16_t port = 5190;
    AIMProtocol kind = AIMProtocol::oscar;
    bool autoSignOn = true;
    NetworkStatus status;
    std::string profile;
    bool sendIcon = true;

    // A new account on the DEDE network with a fresh random id.
    static NetworkAccount make(std::string screenName);

    // "DEDE" for the DEDE login host in any letter case, else the host as entered.
    std::string serviceName() const;
    // The one name rows, titles and menus show for the account's service: `serviceName`, followed by
    // the protocol's name when another of `accounts` has the same service name over the other protocol,
    // so that an OSCAR and a TOC account on one host read apart ("127.0.0.1 TOC").
    std::string serviceLabel(const std::vector<NetworkAccount>& accounts) const;
    // "aim:" + the normalized screen name + "@" + the host in lower case: no port or protocol, so
    // accounts differing only in those share one keyring item.
    std::string keychainAccount() const;
    // The member's own name in this account's chat logs: "name (service)".
    std::string logName() const;

    bool operator==(const NetworkAccount&) const = default;
    std::size_t hash() const;
};

// The stored text of a list of accounts.
std::string encodeNetworkAccounts(const std::vector<NetworkAccount>& accounts);
// The accounts of a stored text, or nothing when the text or any one account in it cannot be read.
std::optional<std::vector<NetworkAccount>> decodeNetworkAccounts(std::string_view text);

} // namespace velmorin

template <> struct std::hash<velmorin::NetworkAccount> {
    std::size_t operator()(const velmorin::NetworkAccount& account) const { return account.hash(); }
};
template <> struct std::hash<velmorin::NetworkStatus> {
    std::size_t operator()(const velmorin::NetworkStatus& status) const { return status.hash(); }
};
