#pragma once
// Tag-length-value items and the lookups OSCAR makes on lists of them.
#include "oscar/wire/wire_error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct TLV {
    uint16_t tag = 0;
    Bytes value;

    TLV() = default;
    TLV(uint16_t t, Bytes v) : tag(t), value(std::move(v)) {}
    static TLV u8(uint16_t tag, uint8_t value);
    static TLV u16(uint16_t tag, uint16_t value);
    static TLV u32(uint16_t tag, uint32_t value);
    static TLV string(uint16_t tag, std::string_view text);
    bool operator==(const TLV&) const = default;
};

using TLVs = std::vector<TLV>;

// Lookups use the first TLV with the tag; none of them throws.
namespace tlvs {
const TLV* first(const TLVs& list, uint16_t tag);
bool has(const TLVs& list, uint16_t tag);
std::optional<Bytes> bytes(const TLVs& list, uint16_t tag);
std::optional<uint8_t> u8(const TLVs& list, uint16_t tag);
std::optional<uint16_t> u16(const TLVs& list, uint16_t tag);
std::optional<uint32_t> u32(const TLVs& list, uint16_t tag);
std::optional<std::string> string(const TLVs& list, uint16_t tag);
} // namespace tlvs

} // namespace velmorin
