/*
 * Converts a service message to and from a frame payload: a 10-byte header, then the body.
 */
#include "oscar/wire/snac.hpp"

namespace velmorin {

SNAC SNAC::parse(const Bytes& payload) {
    OSCARReader reader(payload);
    const uint16_t food = reader.u16();
    const uint16_t sub = reader.u16();
    const uint16_t flags = reader.u16();
    const uint32_t request = reader.u32();
    if ((flags & 0x8000) != 0) {
        // The inner read gets the block's length and take steps over that many bytes, so that
        // rest() starts at the body.
        reader.take(reader.u16());
    }
    return SNAC(food, sub, flags, request, reader.rest());
}

Bytes SNAC::encoded() const {
    OSCARWriter writer;
    writer.u16(foodGroup).u16(subGroup).u16(flags).u32(requestID).raw(body);
    return std::move(writer.bytes);
}

} // namespace velmorin
