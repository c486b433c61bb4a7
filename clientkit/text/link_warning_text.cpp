/*
 * Decides what a click on a link does and words the alert that may come first. outcome sorts out
 * links by scheme, then leaves the choice between opening and asking to isServerPage. Each
 * function works from the link's text alone, reading it anew through readLink, so they can be
 * called in any order.
 */
#include "clientkit/text/link_warning_text.hpp"

#include "clientkit/text/link_address.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin::LinkWarningText {
namespace {

// The first non-empty piece of the server text before a ":", lower-cased.
std::optional<std::string> serverHost(const std::optional<std::string>& server) {
    // "Chat.example:443" gives "chat.example". "[::1]:443" gives "[", which equals no host.
    if (!server) {
        return std::nullopt;
    }
    std::string_view rest = *server;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view piece = rest.substr(0, colon);
        if (!piece.empty()) {
            return unicode::lowercased(piece);
        }
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

} // namespace

Outcome outcome(std::string_view link, const std::optional<std::string>& server) {
    const std::optional<LinkAddress> address = readLink(link);
    if (!address || (address->scheme != "http" && address->scheme != "https")) {
        return Outcome::dropped;
    }
    return isServerPage(link, server) ? Outcome::openedAtOnce : Outcome::asked;
}

bool isServerPage(std::string_view link, const std::optional<std::string>& server) {
    const std::optional<LinkAddress> address = readLink(link);
    if (!address || address->scheme != "https" || !address->host) {
        return false;
    }
    const std::optional<std::string> host = serverHost(server);
    // Without a server there is no host to match, so every web link asks.
    return host && unicode::lowercased(*address->host) == *host;
}

std::string title(std::string_view link) {
    const std::optional<LinkAddress> address = readLink(link);
    // readLink leaves an empty host absent, so the title never has a gap where the name belongs.
    const std::string host = address && address->host ? *address->host : "this link";
    return "Open " + host + "?";
}

std::string message(std::string_view link) {
    std::string shown = unicode::graphemePrefix(link, shownLength);
    // The prefix is shorter in bytes only if something was cut: a link of exactly 200 characters
    // gets no ellipsis.
    if (shown.size() < link.size()) {
        shown += "\u2026";
    }
    const std::optional<LinkAddress> address = readLink(link);
    const std::string_view securityNote =
        address && address->scheme == "http" ? " It isn't a secure (https) page." : "";
    return shown + "\n\nThis link leaves Velmorin." + std::string(securityNote) +
           " Only open links from people you trust, and don't sign in or give your password on a page a link "
           "took you to.";
}

} // namespace velmorin::LinkWarningText
