#pragma once
// Big-endian reading and writing over byte lists, with OSCAR's string and TLV-list forms.
#include "oscar/wire/tlv.hpp"

#include <cstddef>
#include <span>

namespace velmorin {

// Every reading operation advances the offset by what it consumed and throws "message ended early"
// when too few bytes remain; a failed read leaves the offset where it was.
class OSCARReader {
public:
    explicit OSCARReader(Bytes bytes) : bytes_(std::move(bytes)) {}

    const Bytes& bytes() const { return bytes_; }
    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }
    bool isAtEnd() const { return offset_ >= bytes_.size(); }

    Bytes take(std::ptrdiff_t count);
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    std::string string8();
    std::string string16();
    TLV tlv();
    TLVs tlvsToEnd();
    TLVs tlvBlock();
    TLVs tlvLBlock();
    Bytes rest();

private:
    uint64_t number(std::size_t width);
    std::string string(std::size_t lengthWidth);

    Bytes bytes_;
    std::size_t offset_ = 0;
};

class OSCARWriter {
public:
    Bytes bytes;

    OSCARWriter& u8(uint8_t value);
    OSCARWriter& u16(uint16_t value);
    OSCARWriter& u32(uint32_t value);
    OSCARWriter& u64(uint64_t value);
    // Cut to what the length field can say: 255 and 65535 bytes.
    OSCARWriter& string8(std::string_view text);
    OSCARWriter& string16(std::string_view text);
    OSCARWriter& tlv(const TLV& item);
    OSCARWriter& tlvs(const TLVs& list);
    // The count and the byte length of a block must fit 16 bits; a longer block throws std::length_error.
    OSCARWriter& tlvBlock(const TLVs& list);
    OSCARWriter& tlvLBlock(const TLVs& list);
    OSCARWriter& raw(std::span<const uint8_t> data);
};

} // namespace velmorin
