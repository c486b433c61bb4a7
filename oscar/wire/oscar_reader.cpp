/*
 * Turns byte lists into numbers, strings and TLV lists and back, high byte first. On the reading
 * side everything comes down to take and number, which check the remaining length before they move
 * the shared offset. The writer appends to its public byte list and returns itself so that calls
 * chain; its larger forms are built from the smaller ones.
 */
#include "oscar/wire/oscar_reader.hpp"

#include "oscar/text/oscar_text.hpp"

#include <algorithm>
#include <stdexcept>

namespace velmorin {

Bytes OSCARReader::take(std::ptrdiff_t count) {
    if (count < 0 || static_cast<std::size_t>(count) > remaining()) {
        throw OSCARWireError(wire_errors::endedEarly);
    }
    const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(offset_);
    Bytes out(start, start + count);
    offset_ += static_cast<std::size_t>(count);
    return out;
}

uint64_t OSCARReader::number(std::size_t width) {
    if (width > remaining()) {
        throw OSCARWireError(wire_errors::endedEarly);
    }
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // Each step shifts the earlier bytes up, so 01 02 becomes 0x0102; a width of 8 just fills
        // the result.
        value = (value << 8) | bytes_[offset_ + i];
    }
    offset_ += width;
    return value;
}

uint8_t OSCARReader::u8() {
    return static_cast<uint8_t>(number(1));
}
uint16_t OSCARReader::u16() {
    return static_cast<uint16_t>(number(2));
}
uint32_t OSCARReader::u32() {
    return static_cast<uint32_t>(number(4));
}
uint64_t OSCARReader::u64() {
    return number(8);
}

std::string OSCARReader::string(std::size_t lengthWidth) {
    // The length field is already consumed when take finds too few bytes, so the start is kept to
    // undo both reads together.
    const std::size_t start = offset_;
    try {
        return OSCARText::decode(take(static_cast<std::ptrdiff_t>(number(lengthWidth))));
    } catch (const OSCARWireError&) {
        offset_ = start;
        throw;
    }
}

std::string OSCARReader::string8() {
    return string(1);
}
std::string OSCARReader::string16() {
    return string(2);
}

TLV OSCARReader::tlv() {
    const std::size_t start = offset_;
    try {
        const uint16_t tag = u16();
        const uint16_t length = u16();
        return TLV(tag, take(length));
    } catch (const OSCARWireError&) {
        offset_ = start;
        throw;
    }
}

TLVs OSCARReader::tlvsToEnd() {
    TLVs out;
    // Each item takes at least its 4-byte header, so the loop ends; one to three stray bytes at
    // the end make tlv() throw.
    while (!isAtEnd()) {
        out.push_back(tlv());
    }
    return out;
}

TLVs OSCARReader::tlvBlock() {
    const uint16_t count = u16();
    TLVs out;
    // The count is 16 bits wide, which bounds this reservation at 65535 items before any of them
    // has been read.
    out.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        out.push_back(tlv());
    }
    return out;
}

TLVs OSCARReader::tlvLBlock() {
    const uint16_t length = u16();
    // The items are read from a copy of the block alone, so one whose length runs past the block
    // throws instead of taking bytes that follow it.
    OSCARReader block(take(length));
    return block.tlvsToEnd();
}

Bytes OSCARReader::rest() {
    return take(static_cast<std::ptrdiff_t>(remaining()));
}

OSCARWriter& OSCARWriter::u8(uint8_t value) {
    bytes.push_back(value);
    return *this;
}

OSCARWriter& OSCARWriter::u16(uint16_t value) {
    // High byte first: 0x0102 goes out as 01 02. The wider forms split in halves down to this one.
    return u8(static_cast<uint8_t>(value >> 8)).u8(static_cast<uint8_t>(value & 0xFF));
}

OSCARWriter& OSCARWriter::u32(uint32_t value) {
    return u16(static_cast<uint16_t>(value >> 16)).u16(static_cast<uint16_t>(value & 0xFFFF));
}

OSCARWriter& OSCARWriter::u64(uint64_t value) {
    return u32(static_cast<uint32_t>(value >> 32)).u32(static_cast<uint32_t>(value & 0xFFFFFFFF));
}

OSCARWriter& OSCARWriter::string8(std::string_view text) {
    // The cut counts bytes, not characters: 300 bytes go out as length 255 and the first 255
    // bytes.
    const std::size_t length = std::min<std::size_t>(text.size(), 0xFF);
    u8(static_cast<uint8_t>(length));
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    return *this;
}

OSCARWriter& OSCARWriter::string16(std::string_view text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 0xFFFF);
    u16(static_cast<uint16_t>(length));
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    return *this;
}

OSCARWriter& OSCARWriter::tlv(const TLV& item) {
    // A value too long for the 16-bit length is cut like the strings are, so length and data still
    // agree.
    const std::size_t length = std::min<std::size_t>(item.value.size(), 0xFFFF);
    u16(item.tag).u16(static_cast<uint16_t>(length));
    bytes.insert(bytes.end(), item.value.begin(), item.value.begin() + static_cast<std::ptrdiff_t>(length));
    return *this;
}

OSCARWriter& OSCARWriter::tlvs(const TLVs& list) {
    for (const TLV& item : list) {
        tlv(item);
    }
    return *this;
}

OSCARWriter& OSCARWriter::tlvBlock(const TLVs& list) {
    // Checked before anything is written, so a throw leaves this writer as it was.
    if (list.size() > 0xFFFF) {
        throw std::length_error("more than 65535 TLVs in a counted block");
    }
    u16(static_cast<uint16_t>(list.size()));
    return tlvs(list);
}

OSCARWriter& OSCARWriter::tlvLBlock(const TLVs& list) {
    // The length stands ahead of the items but is known only once they are written, so they go to
    // a separate writer first.
    OSCARWriter block;
    block.tlvs(list);
    if (block.bytes.size() > 0xFFFF) {
        throw std::length_error("a TLV length block longer than 65535 bytes");
    }
    u16(static_cast<uint16_t>(block.bytes.size()));
    return raw(block.bytes);
}

OSCARWriter& OSCARWriter::raw(std::span<const uint8_t> data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

} // namespace velmorin
