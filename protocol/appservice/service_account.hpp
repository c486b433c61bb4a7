#pragma once
// How an app service sees one account: the short identity the server hands to the services that join it.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct ServiceAccount {
    int64_t number = 0;
    std::string name;
    std::string avatar;
    std::optional<std::string> icon;
    // Absent and false are different answers: absent means the server did not say.
    std::optional<bool> op;
    // The server's own wording of a restriction the account is under.
    std::optional<std::string> restricted;
    // The numbers of the members this account blocks, in the server's order, repeats kept.
    std::vector<int64_t> blocks;

    static constexpr auto fields() {
        return Fields{
            field("number", &ServiceAccount::number), field("name", &ServiceAccount::name),
            field("avatar", &ServiceAccount::avatar), field("icon", &ServiceAccount::icon),
            field("op", &ServiceAccount::op),         field("restricted", &ServiceAccount::restricted),
            field("blocks", &ServiceAccount::blocks)};
    }
};

} // namespace velmorin
