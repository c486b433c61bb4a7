/*
 * Builds the texts that introduce an app and decides which addresses may carry its ticket. The
 * summary is first made as pieces marked as the client's or the server's words; the plain summary
 * joins those pieces, and the welcome line appends it to the title. Separately, link strips the
 * fragment, requires https and asks owns before it attaches a ticket.
 */
#include "protocol/records/apps/app_info.hpp"

#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/scheme.hpp>

#include <algorithm>

namespace velmorin {
namespace {

// Changes only A to Z, whatever the locale; other bytes, including those of multi-byte characters,
// stay as they are.
std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return out;
}

// Both absent, or both present and equal once lower-cased.
bool sameLowercased(bool hasA, std::string_view a, bool hasB, std::string_view b) {
    if (hasA != hasB) {
        return false;
    }
    return !hasA || asciiLowercased(a) == asciiLowercased(b);
}

} // namespace

// The reference points into this AppInfo, so it must not outlive it.
const OutsideWords& AppInfo::buttonTitle() const {
    return label ? *label : name;
}

std::string AppWords::joined(const std::vector<AppWords>& pieces) {
    std::string text;
    for (const AppWords& piece : pieces) {
        text += piece.text;
    }
    return text;
}

std::optional<std::string> AppInfo::summary() const {
    const auto words = summaryWords();
    return words ? std::optional(AppWords::joined(*words)) : std::nullopt;
}

std::optional<std::vector<AppWords>> AppInfo::summaryWords() const {
    // A blurb that is present wins over the games, even when it is empty.
    if (blurb) {
        return std::vector<AppWords>{{utf8Of(*blurb), true}};
    }
    if (!games || games->empty()) {
        return std::nullopt;
    }
    const auto& list = *games;
    const auto game = [&list](std::size_t at) { return AppWords{utf8Of(list[at].name), true}; };
    // The list has at least one game here. Four or more share the default case: five games give
    // the first three names and ", and more".
    switch (list.size()) {
    case 1:
        return std::vector<AppWords>{game(0)};
    case 2:
        return std::vector<AppWords>{game(0), {" and "}, game(1)};
    case 3:
        return std::vector<AppWords>{game(0), {", "}, game(1), {", and "}, game(2)};
    default:
        return std::vector<AppWords>{game(0), {", "}, game(1), {", "}, game(2), {", and more"}};
    }
}

OutsideWords AppInfo::welcomeLine() const {
    std::string title = utf8Of(name);
    // A label that differs from the name only in case adds nothing, so the name stands alone.
    // Label "Play" with name "Arcade" gives "Play (Arcade)".
    if (label && !unicode::caseInsensitiveEqual(utf8Of(*label), utf8Of(name))) {
        title = utf8Of(*label) + " (" + utf8Of(name) + ")";
    }
    std::string line = emoji ? utf8Of(*emoji) + " " + title : title;
    if (const auto text = summary()) {
        line += ": " + *text;
    }
    return line;
}

bool AppInfo::owns(std::string_view address) const {
    const auto app = boost::urls::parse_uri_reference(url);
    const auto given = boost::urls::parse_uri_reference(address);
    if (!app || !given) {
        return false;
    }
    // Paths and queries are not compared. Ports are compared as written, so an explicit :443 does
    // not match an address without a port, even under https.
    return sameLowercased(app->has_scheme(), app->scheme(), given->has_scheme(), given->scheme()) &&
           sameLowercased(app->has_authority(), app->encoded_host(), given->has_authority(),
                          given->encoded_host()) &&
           app->has_port() == given->has_port() && app->port() == given->port() && !given->has_userinfo();
}

std::optional<std::string> AppInfo::link(std::string_view address, std::string_view ticket) const {
    // The old fragment goes, so the check is made on what will actually be opened.
    const std::string_view base = address.substr(0, address.find('#'));
    const auto parsed = boost::urls::parse_uri(base);
    if (!parsed || parsed->scheme_id() != boost::urls::scheme::https || !owns(base)) {
        return std::nullopt;
    }
    return std::string(base) + "#ticket=" + std::string(ticket);
}

} // namespace velmorin
