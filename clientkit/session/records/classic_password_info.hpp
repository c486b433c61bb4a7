#pragma once
// The separate password for classic instant-messaging clients and the ports that take them. The
// password itself is present only in the answer that made it, shown once: never log or store it.
#include "clientkit/session/records/date.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct ClassicPasswordInfo {
    // When the current classic password was made; absent when there is none.
    std::optional<Date> made;
    std::optional<std::string> password;
    std::optional<int64_t> tocPort;
    std::optional<int64_t> oscarPort;
    std::optional<int64_t> ymsgPort;
    std::optional<int64_t> msnpPort;

    static constexpr auto fields() {
        return Fields{field("made", &ClassicPasswordInfo::made),
                      field("password", &ClassicPasswordInfo::password),
                      field("tocPort", &ClassicPasswordInfo::tocPort),
                      field("oscarPort", &ClassicPasswordInfo::oscarPort),
                      field("ymsgPort", &ClassicPasswordInfo::ymsgPort),
                      field("msnpPort", &ClassicPasswordInfo::msnpPort)};
    }
};

} // namespace velmorin
