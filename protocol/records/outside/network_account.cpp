/*
 * Turns outside-network accounts into stored JSON text and back, and derives the names and keys
 * other code uses for them. Encoding writes every setting explicitly. Decoding passes each array
 * element through strict helpers that throw a private exception; the outermost function turns it
 * into an empty result, except that a bad status is absorbed on the way. The word tables serve
 * both directions, so a written word is found again by the same switch that produced it.
 */
#include "protocol/records/outside/network_account.hpp"

#include "protocol/records/coding/json_text.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/unicode/unicode.hpp"

#include "build_info.hpp"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velmorin {
namespace {

using nlohmann::json;

// decodeStatus looks for these keys and encodeStatus writes them, so a new status case must be
// added in both places.
constexpr std::array statusKeys{std::string_view{"velmorin"}, std::string_view{"available"},
                                std::string_view{"away"}, std::string_view{"invisible"}};

// Version 4, variant 1, in the written form with upper-case digits.
std::string randomUUID() {
    std::array<unsigned char, 16> bytes{};
    // RAND_bytes reports success only with 1. Without this check a failure could leave the zeroed
    // array in use and give several accounts the same id.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for an account id");
    }
    // Keeps the low four bits and sets the high digit to 4: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to binary 10, so 0xFF becomes 0xBF and the first
    // digit here is 8, 9, A or B.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens go before these bytes, after 8, 12, 16 and 20 digits, which gives the 8-4-4-4-12
        // form of 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

// The UUID of a stored id in its written form, or nothing for any other text.
std::optional<std::string> uuidText(const std::string& text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return std::nullopt;
            }
        } else if (c >= 'a' && c <= 'f') {
            // Ids are compared as text, so both letter cases must end up as one spelling.
            out[i] = static_cast<char>(c - 'a' + 'A');
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return std::nullopt;
        }
    }
    return out;
}

// The case whose raw value is exactly `raw`.
template <typename E, std::size_t N>
std::optional<E> caseOf(const E (&cases)[N], std::string_view raw, std::string_view (*rawValue)(E)) {
    // Searching through rawValue keeps a single list of words for reading and writing. A case left
    // out of the array can be written but not read back.
    for (E value : cases) {
        if (rawValue(value) == raw) {
            return value;
        }
    }
    return std::nullopt;
}

// A type of its own lets the decoders catch bad stored data without also swallowing other
// failures, such as running out of memory.
struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An away status with the message "lunch" becomes {"away":{"_0":"lunch"}}; the other cases hold an
// empty object. A new case needs its own branch before the last one, which would otherwise write
// it as invisible.
json encodeStatus(const NetworkStatus& status) {
    return std::visit(
        [](const auto& value) -> json {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, NetworkStatus::Velmorin>) {
                return {{"velmorin", json::object()}};
            } else if constexpr (std::is_same_v<T, NetworkStatus::Available>) {
                return {{"available", json::object()}};
            } else if constexpr (std::is_same_v<T, NetworkStatus::Away>) {
                return {{"away", {{"_0", value.message}}}};
            } else {
                return {{"invisible", json::object()}};
            }
        },
        status.value());
}

// Exactly one of the four case keys names the status; other keys are ignored.
NetworkStatus decodeStatus(const json& object) {
    if (!object.is_object()) {
        throw Unreadable("The status is not an object.");
    }
    std::optional<std::string_view> key;
    for (std::string_view candidate : statusKeys) {
        if (object.contains(candidate)) {
            if (key) {
                throw Unreadable("Invalid number of keys found, expected one.");
            }
            key = candidate;
        }
    }
    if (!key) {
        throw Unreadable("Invalid number of keys found, expected one.");
    }
    const json& payload = object.at(*key);
    // Applies to the cases without content too: {"available":{}} is readable, {"available":true}
    // is not.
    if (!payload.is_object()) {
        throw Unreadable("The status case holds no object.");
    }
    if (*key == "away") {
        const auto message = payload.find("_0");
        // An empty message passes; only a missing or non-text one is refused.
        if (message == payload.end() || !message->is_string()) {
            throw Unreadable("The away status holds no message.");
        }
        return NetworkStatus::away(message->get<std::string>());
    }
    if (*key == "available") {
        return NetworkStatus::available();
    }
    if (*key == "invisible") {
        return NetworkStatus::invisible();
    }
    // The scan accepts only the four known keys and three are handled above, so this one is left.
    return NetworkStatus::velmorin();
}

// The result refers into the given object, which must outlive it. A key holding null counts as
// found and is left to the caller's type check.
const json& required(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        throw Unreadable(std::string("missing ") + key);
    }
    return *found;
}

// The type is tested first because the JSON library's own type error is not an Unreadable and
// would escape decodeNetworkAccounts.
std::string text(const json& value, const char* key) {
    if (!value.is_string()) {
        throw Unreadable(std::string("not a text: ") + key);
    }
    return value.get<std::string>();
}

// The fallback covers only an absent key; a null or a number under it is an error.
bool flag(const json& object, const char* key, bool missing) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return missing;
    }
    if (!found->is_boolean()) {
        throw Unreadable(std::string("not a Boolean: ") + key);
    }
    return found->get<bool>();
}

NetworkAccount decodeAccount(const json& object) {
    if (!object.is_object()) {
        throw Unreadable("not an account object");
    }
    NetworkAccount account;
    const auto id = uuidText(text(required(object, "id"), "id"));
    if (!id) {
        throw Unreadable("not a UUID: id");
    }
    account.id = *id;
    // Lenient, unlike the protocol below: an absent, non-text or unknown network is taken as AIM,
    // while an unknown protocol word makes the account unreadable.
    if (const auto network = object.find("network"); network != object.end() && network->is_string()) {
        account.network = NetworkKinds::from(network->get<std::string>()).value_or(NetworkKind::aim);
    }
    account.screenName = text(required(object, "screenName"), "screenName");
    account.host = text(required(object, "host"), "host");
    const json& port = required(object, "port");
    // Whole numbers only (5190.0 is one): 5190.5 or "5190" is not a port.
    if (!port.is_number_integer() || port.get<int64_t>() < 0 || port.get<int64_t>() > 65535) {
        throw Unreadable("not a port");
    }
    // The range check above makes this narrowing lossless.
    account.port = static_cast<uint16_t>(port.get<int64_t>());
    if (const auto kind = object.find("kind"); kind != object.end()) {
        const auto protocol = AIMProtocols::from(text(*kind, "kind"));
        if (!protocol) {
            throw Unreadable("unknown kind");
        }
        account.kind = *protocol;
    }
    account.autoSignOn = flag(object, "autoSignOn", true);
    if (const auto status = object.find("status"); status != object.end()) {
        try {
            account.status = decodeStatus(*status);
        } catch (const Unreadable&) {
            // An unreadable status never costs the account: it follows the main session.
            account.status = NetworkStatus::velmorin();
        }
    }
    if (const auto profile = object.find("profile"); profile != object.end()) {
        account.profile = text(*profile, "profile");
    }
    account.sendIcon = flag(object, "sendIcon", true);
    return account;
}

} // namespace

std::string_view NetworkKinds::rawValue(NetworkKind kind) {
    switch (kind) {
    case NetworkKind::aim:
        return "aim";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about an unhandled case.
    return "aim";
}

std::string_view NetworkKinds::name(NetworkKind kind) {
    switch (kind) {
    case NetworkKind::aim:
        return "AIM";
    }
    return "AIM";
}

std::optional<NetworkKind> NetworkKinds::from(std::string_view raw) {
    return caseOf(allCases, raw, &rawValue);
}

std::string_view AIMProtocols::rawValue(AIMProtocol kind) {
    switch (kind) {
    case AIMProtocol::oscar:
        return "oscar";
    case AIMProtocol::toc:
        return "toc";
    }
    return "oscar";
}

std::string_view AIMProtocols::label(AIMProtocol kind) {
    switch (kind) {
    case AIMProtocol::oscar:
        return "OSCAR";
    case AIMProtocol::toc:
        return "TOC";
    }
    return "OSCAR";
}

bool AIMProtocols::canBeInvisible(AIMProtocol kind) {
    return kind == AIMProtocol::oscar;
}

uint16_t AIMProtocols::defaultPort(AIMProtocol kind) {
    switch (kind) {
    case AIMProtocol::oscar:
        return 5190;
    case AIMProtocol::toc:
        return 9898;
    }
    return 5190;
}

std::optional<AIMProtocol> AIMProtocols::from(std::string_view raw) {
    return caseOf(allCases, raw, &rawValue);
}

// The pointer leads into this status and is valid only until the status is changed or destroyed.
// An away status with an empty message still gives a non-null pointer.
const std::string* NetworkStatus::awayMessage() const {
    const auto* away = std::get_if<Away>(&value_);
    return away != nullptr ? &away->message : nullptr;
}

std::size_t NetworkStatus::hash() const {
    std::size_t seed = 0;
    // The case index goes in first, so the cases without a message also contribute to the hash.
    coding::hashCombine(seed, value_.index());
    if (const std::string* message = awayMessage()) {
        coding::hashCombine(seed, std::hash<std::string>{}(*message));
    }
    return seed;
}

// The port, protocol, status and switches keep the defaults declared in the struct. Throws when no
// random bytes are available.
NetworkAccount NetworkAccount::make(std::string screenName) {
    NetworkAccount account;
    account.id = randomUUID();
    account.screenName = std::move(screenName);
    account.host = std::string(build_info::dedeHost);
    return account;
}

std::string NetworkAccount::serviceName() const {
    return unicode::caseInsensitiveEqual(host, build_info::dedeHost) ? std::string("DEDE") : host;
}

std::string NetworkAccount::serviceLabel(const std::vector<NetworkAccount>& accounts) const {
    const std::string service = serviceName();
    const bool otherProtocol =
        std::any_of(accounts.begin(), accounts.end(), [&](const NetworkAccount& other) {
            // The account's own entry in the list cannot trigger the suffix, since its protocol
            // equals itself.
            return other.kind != kind && other.serviceName() == service;
        });
    return otherProtocol ? service + " " + std::string(AIMProtocols::label(kind)) : service;
}

std::string NetworkAccount::keychainAccount() const {
    // The screen name's key as the OSCAR engines file buddies: lower case, spaces removed.
    std::string name = unicode::lowercased(screenName);
    // Removes plain spaces only: "Big Fish" is filed as "bigfish". Changing this form, or an
    // account's name or host, leads to a different keyring item.
    std::erase(name, ' ');
    return "aim:" + name + "@" + unicode::lowercased(host);
}

std::string NetworkAccount::logName() const {
    return screenName + " (" + serviceName() + ")";
}

// Covers the same fields as the defaulted comparison. Equal accounts must hash alike, so nothing
// may be mixed in that equality ignores.
std::size_t NetworkAccount::hash() const {
    std::size_t seed = 0;
    coding::hashCombine(seed, std::hash<std::string>{}(id));
    coding::hashCombine(seed, static_cast<std::size_t>(network));
    coding::hashCombine(seed, std::hash<std::string>{}(screenName));
    coding::hashCombine(seed, std::hash<std::string>{}(host));
    coding::hashCombine(seed, port);
    coding::hashCombine(seed, static_cast<std::size_t>(kind));
    coding::hashCombine(seed, autoSignOn ? 1 : 0);
    coding::hashCombine(seed, status.hash());
    coding::hashCombine(seed, std::hash<std::string>{}(profile));
    coding::hashCombine(seed, sendIcon ? 1 : 0);
    return seed;
}

std::string encodeNetworkAccounts(const std::vector<NetworkAccount>& accounts) {
    json array = json::array();
    for (const NetworkAccount& account : accounts) {
        // These are the keys decodeAccount reads, so a new setting must be added in both functions
        // to survive a round trip.
        array.push_back({
            {"id", account.id},
            {"network", NetworkKinds::rawValue(account.network)},
            {"screenName", account.screenName},
            {"host", account.host},
            {"port", account.port},
            {"kind", AIMProtocols::rawValue(account.kind)},
            {"autoSignOn", account.autoSignOn},
            {"status", encodeStatus(account.status)},
            {"profile", account.profile},
            {"sendIcon", account.sendIcon},
        });
    }
    // A text with invalid UTF-8 has it replaced rather than losing the whole list.
    return array.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A stored "[]" gives an empty list, which differs from the absent result for an unreadable text.
std::optional<std::vector<NetworkAccount>> decodeNetworkAccounts(std::string_view text) {
    const std::optional<json> document = coding::readJsonText(text);
    if (!document || !document->is_array()) {
        return std::nullopt;
    }
    std::vector<NetworkAccount> accounts;
    try {
        for (const json& object : *document) {
            accounts.push_back(decodeAccount(object));
        }
    } catch (const Unreadable&) {
        return std::nullopt;
    }
    return accounts;
}

} // namespace velmorin
