#pragma once
// One protocol unit of an outside OSCAR or TOC server that the client could not use, reported to the
// client's own server under the outside network's word.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmorin {

struct NetworkMiss {
    // One of the kind words below, or any other text.
    std::string kind;
    // The protocol unit concerned, as the outside session names it.
    std::string command;
    // The stage of the outside session: "sign-on", "online" or "icons".
    std::string phase;

    static constexpr std::string_view unhandled = "unhandled";
    static constexpr std::string_view malformed = "malformed";
    static constexpr int64_t maxPerReport = 20;

    // Network words.
    static constexpr std::string_view dede = "dede";
    static constexpr std::string_view other = "other";

    // The word of the outside network a server host belongs to: "dede" for the DEDE domain (the
    // build's dedeHost setting) and its subdomains, "other" for everything else. With no domain set,
    // every host is "other".
    static std::string_view network(std::string_view host);
    // The same, against a given DEDE domain.
    static std::string_view network(std::string_view host, std::string_view dedeDomain);

    static constexpr auto fields() {
        return Fields{field("kind", &NetworkMiss::kind), field("command", &NetworkMiss::command),
                      field("phase", &NetworkMiss::phase)};
    }
};

} // namespace velmorin
