#pragma once
// One problem noted for the operators: a refused upload or sign-up, a lockout, a recovery-code event,
// an app service that stays away, a server error.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct AdminProblem {
    int64_t id = 0;
    int64_t at = 0;
    // An open set of words; unknown ones are held and shown as they are.
    std::string kind;
    std::optional<std::string> member;
    std::optional<int64_t> memberNumber;
    OutsideWords text;

    static constexpr auto fields() {
        return Fields{
            field("id", &AdminProblem::id),
            field("at", &AdminProblem::at),
            field("kind", &AdminProblem::kind),
            field("member", &AdminProblem::member),
            field("memberNumber", &AdminProblem::memberNumber),
            field("text", &AdminProblem::text),
        };
    }
};

} // namespace velmorin
