#pragma once
// What an app ticket states about the member who opened an app's page and about itself. The names
// iss, aud, sub, iat, exp and jti are the registered claims of JSON Web Token; name, avatar and op are
// this service's. Times are whole seconds since 1970.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct TicketClaims {
    std::string iss;
    std::string aud;
    std::string sub;
    std::string name;
    std::string avatar;
    std::optional<bool> op;
    int64_t iat = 0;
    int64_t exp = 0;
    std::string jti;

    // Seconds a ticket is valid: exp is iat + lifetime.
    static constexpr int64_t lifetime = 60;

    static constexpr auto fields() {
        return Fields{field("iss", &TicketClaims::iss),       field("aud", &TicketClaims::aud),
                      field("sub", &TicketClaims::sub),       field("name", &TicketClaims::name),
                      field("avatar", &TicketClaims::avatar), field("op", &TicketClaims::op),
                      field("iat", &TicketClaims::iat),       field("exp", &TicketClaims::exp),
                      field("jti", &TicketClaims::jti)};
    }
};

} // namespace velmorin
