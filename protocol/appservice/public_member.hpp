#pragma once
// The fuller public view of a member that an app service asks for: the account with the member's
// public profile and current presence, each held whole.
#include "protocol/appservice/service_account.hpp"
#include "protocol/records/members/profile.hpp"
#include "protocol/records/presence.hpp"

namespace velmorin {

struct PublicMember {
    ServiceAccount account;
    Profile profile;
    Presence presence;

    static constexpr auto fields() {
        return Fields{field("account", &PublicMember::account), field("profile", &PublicMember::profile),
                      field("presence", &PublicMember::presence)};
    }
};

} // namespace velmorin
