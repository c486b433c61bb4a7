#pragma once
// The user-info block the server sends about a member.
#include "oscar/wire/oscar_reader.hpp"

#include <chrono>

namespace velmorin {

struct OSCARUserInfo {
    std::string screenName;
    uint16_t warningLevel = 0; // tenths of a percent
    TLVs tlvs;

    static OSCARUserInfo read(OSCARReader& reader);
    void write(OSCARWriter& writer) const;

    uint16_t flags() const;
    bool isAway() const;
    bool isMobile() const;
    std::optional<int64_t> idleMinutes() const;
    std::optional<std::chrono::system_clock::time_point> signOnTime() const;
    std::optional<Bytes> iconHash() const;

    bool operator==(const OSCARUserInfo&) const = default;
};

} // namespace velmorin
