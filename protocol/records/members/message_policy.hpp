#pragma once
// Who may send a member instant messages. allWords<MessagePolicy>() lists the choices in order.
#include "protocol/records/coding/record.hpp"

namespace velmorin {

enum class MessagePolicy { everyone, buddies };

template <> struct WordSet<MessagePolicy> {
    static constexpr std::array words{
        std::pair{MessagePolicy::everyone, std::string_view{"everyone"}},
        std::pair{MessagePolicy::buddies, std::string_view{"buddies"}},
    };
};

} // namespace velmorin
