#pragma once
// One app service the server offers (games, streaming sites and the like), with the texts that
// introduce it and the rule for opening its pages with the member's ticket.
#include "protocol/records/apps/app_game.hpp"
#include "protocol/records/outside_words.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

// A piece of a sentence about an app: the client's own words, or a text the server sent (a name, a
// blurb), which a window shows cut and isolated on its own.
struct AppWords {
    std::string text;
    bool outside = false;

    bool operator==(const AppWords&) const = default;
    // The pieces as one text, as sent.
    static std::string joined(const std::vector<AppWords>& pieces);
};

struct AppInfo {
    std::string id;
    OutsideWords name;
    // The address of the app's page.
    std::string url;
    std::optional<OutsideWords> label;
    std::optional<OutsideWords> emoji;
    std::optional<std::vector<AppGame>> games;
    std::optional<OutsideWords> blurb;

    static constexpr int64_t maximumLabel = 20;
    static constexpr int64_t maximumBlurb = 80;

    // The label when present (even empty), otherwise the name.
    const OutsideWords& buttonTitle() const;
    // The blurb, or the first game names ("Go, Hex, and more"); nothing without either.
    std::optional<std::string> summary() const;
    // The same in pieces: the blurb or the game names, and the words between them.
    std::optional<std::vector<AppWords>> summaryWords() const;
    // The emoji, the title (with the name in brackets when the label differs) and the summary.
    OutsideWords welcomeLine() const;

    // Whether the address belongs to the app's site: same scheme, host and port as the app's address
    // (scheme and host ignoring case) and no user name or password. Never fails; an address that does
    // not parse is not owned.
    bool owns(std::string_view address) const;

    // The address to open with the member's ticket for this app: the address up to its first "#",
    // then "#ticket=" and the ticket. The ticket is a credential, so it is only ever attached to an
    // https address that the app owns; for any other address the answer is nothing.
    std::optional<std::string> link(std::string_view address, std::string_view ticket) const;

    static constexpr auto fields() {
        return Fields{field("id", &AppInfo::id),       field("name", &AppInfo::name),
                      field("url", &AppInfo::url),     field("label", &AppInfo::label),
                      field("emoji", &AppInfo::emoji), field("games", &AppInfo::games),
                      field("blurb", &AppInfo::blurb)};
    }
};

} // namespace velmorin
