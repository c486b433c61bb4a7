/*
 * Builds TLVs from numbers and text, and looks values up in a list of them. The lookups all rest
 * on first, so a repeated tag yields its earliest item, and the numeric ones share one big-endian
 * reader. A missing tag shows in the result instead of being thrown.
 */
#include "oscar/wire/tlv.hpp"

#include "oscar/text/oscar_text.hpp"

namespace velmorin {

TLV TLV::u8(uint16_t tag, uint8_t value) {
    return TLV(tag, Bytes{value});
}

TLV TLV::u16(uint16_t tag, uint16_t value) {
    return TLV(tag, Bytes{static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)});
}

TLV TLV::u32(uint16_t tag, uint32_t value) {
    return TLV(tag, Bytes{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)});
}

TLV TLV::string(uint16_t tag, std::string_view text) {
    // The text's bytes are stored unchanged and at any length; the cut to 65535 comes when
    // OSCARWriter::tlv writes the item.
    return TLV(tag, Bytes(text.begin(), text.end()));
}

namespace tlvs {
namespace {

std::optional<uint64_t> number(const TLVs& list, uint16_t tag, std::size_t width) {
    const TLV* item = first(list, tag);
    // A value shorter than the width counts as absent, while a longer one is read by its leading
    // bytes: width 2 over 00 05 09 gives 5.
    if (item == nullptr || item->value.size() < width) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | item->value[i];
    }
    return value;
}

} // namespace

// The result points into the list, so it holds only while the list lives and is not changed.
const TLV* first(const TLVs& list, uint16_t tag) {
    for (const TLV& item : list) {
        if (item.tag == tag) {
            return &item;
        }
    }
    return nullptr;
}

bool has(const TLVs& list, uint16_t tag) {
    return first(list, tag) != nullptr;
}

std::optional<Bytes> bytes(const TLVs& list, uint16_t tag) {
    const TLV* item = first(list, tag);
    // An item with an empty value gives an empty byte list, which differs from no item at all.
    return item ? std::optional<Bytes>(item->value) : std::nullopt;
}

std::optional<uint8_t> u8(const TLVs& list, uint16_t tag) {
    const auto value = number(list, tag, 1);
    return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
}

std::optional<uint16_t> u16(const TLVs& list, uint16_t tag) {
    const auto value = number(list, tag, 2);
    return value ? std::optional<uint16_t>(static_cast<uint16_t>(*value)) : std::nullopt;
}

std::optional<uint32_t> u32(const TLVs& list, uint16_t tag) {
    const auto value = number(list, tag, 4);
    return value ? std::optional<uint32_t>(static_cast<uint32_t>(*value)) : std::nullopt;
}

std::optional<std::string> string(const TLVs& list, uint16_t tag) {
    const TLV* item = first(list, tag);
    return item ? std::optional<std::string>(OSCARText::decode(item->value)) : std::nullopt;
}

} // namespace tlvs
} // namespace velmorin
