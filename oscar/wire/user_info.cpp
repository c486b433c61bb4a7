/*
 * Reads and writes the block describing one member, and answers questions about it from its TLVs.
 * The block is a name, a warning level and a counted TLV list; nothing derived is stored, so each
 * answer follows the list as it stands at the call.
 */
#include "oscar/wire/user_info.hpp"

#include "oscar/oscar.hpp"

#include <algorithm>

namespace velmorin {

OSCARUserInfo OSCARUserInfo::read(OSCARReader& reader) {
    OSCARUserInfo info;
    info.screenName = reader.string8();
    info.warningLevel = reader.u16();
    info.tlvs = reader.tlvBlock();
    return info;
}

void OSCARUserInfo::write(OSCARWriter& writer) const {
    writer.string8(screenName).u16(warningLevel).tlvBlock(tlvs);
}

uint16_t OSCARUserInfo::flags() const {
    // Without the item no flag is set, so isAway and isMobile both answer false.
    return tlvs::u16(tlvs, OSCAR::UserInfo::flags).value_or(0);
}

bool OSCARUserInfo::isAway() const {
    return (flags() & OSCAR::UserInfo::flagUnavailable) != 0;
}

bool OSCARUserInfo::isMobile() const {
    return (flags() & OSCAR::UserInfo::flagWireless) != 0;
}

std::optional<int64_t> OSCARUserInfo::idleMinutes() const {
    const auto minutes = tlvs::u16(tlvs, OSCAR::UserInfo::idleTime);
    // Zero minutes means the same as no item: not idle.
    if (!minutes || *minutes == 0) {
        return std::nullopt;
    }
    return *minutes;
}

std::optional<std::chrono::system_clock::time_point> OSCARUserInfo::signOnTime() const {
    const auto seconds = tlvs::u32(tlvs, OSCAR::UserInfo::signOnTime);
    if (!seconds) {
        return std::nullopt;
    }
    return std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
}

std::optional<Bytes> OSCARUserInfo::iconHash() const {
    const TLV* item = tlvs::first(tlvs, OSCAR::UserInfo::bartInfo);
    if (item == nullptr) {
        return std::nullopt;
    }
    const Bytes& value = item->value;
    std::size_t offset = 0;
    // The value is a run of entries: two bytes of type, one byte passed over, one of length, then
    // the data. With 00 01 00 02 AA BB the length is 2 and the offset goes from 0 to 4 to 6. The
    // offset never passes the size, so the unsigned subtraction cannot wrap.
    while (value.size() - offset >= 4) {
        const auto type = static_cast<uint16_t>((value[offset] << 8) | value[offset + 1]);
        const std::size_t length = value[offset + 3];
        offset += 4;
        // An entry that claims more bytes than are left ends the search with no hash.
        if (value.size() - offset < length) {
            return std::nullopt;
        }
        const Bytes hash(value.begin() + static_cast<std::ptrdiff_t>(offset),
                         value.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
        // The four-iterator form compares lengths too, so a hash that merely begins like the clear
        // one is not taken for it.
        const bool clear = std::equal(hash.begin(), hash.end(), OSCAR::BART::clearHash.begin(),
                                      OSCAR::BART::clearHash.end());
        if (type == OSCAR::BART::typeBuddyIcon && !hash.empty() && !clear) {
            return hash;
        }
    }
    return std::nullopt;
}

} // namespace velmorin
