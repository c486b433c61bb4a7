#pragma once
// What happens to a link a member clicks in a conversation or a profile, and the texts of the alert
// that asks before one leaves the app. Links are the texts as written (see link_address.hpp).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin::LinkWarningText {

enum class Outcome {
    // Not a web link (mail, files, the service's own links, no scheme): nothing opens, nothing asks.
    dropped,
    // A secure page of the member's own server.
    openedAtOnce,
    // Any other web link: the alert asks first.
    asked,
};

// `server` is the signed-on server as "host:port", absent without credentials.
Outcome outcome(std::string_view link, const std::optional<std::string>& server);

// True for an https link whose host is the server's host, letter case aside; ports, paths and the
// user part play no part. A server written as an IPv6 address never matches, so its links ask.
bool isServerPage(std::string_view link, const std::optional<std::string>& server);

// The message shows at most this many characters of the link.
inline constexpr std::size_t shownLength = 200;

// "Open example.com?", or "Open this link?" for a link without a host.
std::string title(std::string_view link);
// The link (cut after `shownLength` characters), then a paragraph of warnings.
std::string message(std::string_view link);

} // namespace velmorin::LinkWarningText
