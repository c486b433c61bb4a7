/*
 * Encodes and decodes the frames the test servers exchange. Writer appends to its bytes and
 * returns itself, so a whole body is one chain of calls; Reader steps through an array it only
 * refers to, which must outlive it and stay unchanged meanwhile. Reads end in u8() or take(),
 * whose checks raise ShortFrame instead of running past the end. takeFlap() cuts frames from a
 * stream's buffer, and parseSnac() splits the payload of one.
 */
#include "testing/aim/aim_frames.hpp"

#include <cctype>

namespace velmorin::aimtest {

Writer& Writer::u8(uint8_t value) {
    bytes.append(static_cast<char>(value));
    return *this;
}

// High byte first: 0x1234 goes out as 0x12, 0x34. u32() splits its value in halves the same way.
Writer& Writer::u16(uint16_t value) {
    return u8(static_cast<uint8_t>(value >> 8)).u8(static_cast<uint8_t>(value));
}

Writer& Writer::u32(uint32_t value) {
    return u16(static_cast<uint16_t>(value >> 16)).u16(static_cast<uint16_t>(value));
}

Writer& Writer::raw(const QByteArray& value) {
    bytes.append(value);
    return *this;
}

Writer& Writer::raw(std::string_view value) {
    bytes.append(value.data(), static_cast<qsizetype>(value.size()));
    return *this;
}

// The length takes one byte, so the value must be at most 255 bytes; string16() allows 65535.
Writer& Writer::string8(std::string_view value) {
    return u8(static_cast<uint8_t>(value.size())).raw(value);
}

Writer& Writer::string16(std::string_view value) {
    return u16(static_cast<uint16_t>(value.size())).raw(value);
}

Writer& Writer::tlv(uint16_t type, const QByteArray& value) {
    return u16(type).u16(static_cast<uint16_t>(value.size())).raw(value);
}

uint8_t Reader::u8() {
    if (remaining() < 1) {
        throw ShortFrame("short frame");
    }
    return static_cast<uint8_t>(bytes[at++]);
}

uint16_t Reader::u16() {
    // Read in a statement of its own, since C++ leaves open which operand of | runs first.
    const uint16_t high = u8();
    return static_cast<uint16_t>((high << 8) | u8());
}

uint32_t Reader::u32() {
    const uint32_t high = u16();
    return (high << 16) | u16();
}

QByteArray Reader::take(qsizetype count) {
    if (count < 0 || remaining() < count) {
        throw ShortFrame("short frame");
    }
    QByteArray out = bytes.mid(at, count);
    at += count;
    return out;
}

std::string Reader::string8() {
    return take(u8()).toStdString();
}

std::string Reader::string16() {
    return take(u16()).toStdString();
}

std::map<uint16_t, QByteArray> Reader::tlvs() {
    std::map<uint16_t, QByteArray> out;
    while (remaining() >= 4) {
        const uint16_t type = u16();
        const uint16_t length = u16();
        // take() runs even when the type is already there, which steps over the duplicate's value.
        // A length past the end throws; one to three bytes left over end the loop unread.
        out.try_emplace(type, take(length));
    }
    return out;
}

QByteArray flap(uint8_t channel, uint16_t sequence, const QByteArray& payload) {
    Writer writer;
    writer.u8('*').u8(channel).u16(sequence).u16(static_cast<uint16_t>(payload.size())).raw(payload);
    return writer.bytes;
}

QByteArray snacBytes(uint16_t family, uint16_t subtype, uint32_t request, const QByteArray& body) {
    Writer writer;
    writer.u16(family).u16(subtype).u16(0).u32(request).raw(body);
    return writer.bytes;
}

std::optional<Flap> takeFlap(QByteArray& buffer) {
    if (buffer.size() < 6) {
        return std::nullopt;
    }
    if (buffer[0] != '*') {
        throw ShortFrame("not a FLAP frame");
    }
    Reader reader{buffer};
    reader.u8();
    Flap frame;
    frame.channel = reader.u8();
    frame.sequence = reader.u16();
    const uint16_t length = reader.u16();
    // An incomplete frame leaves the buffer untouched until more bytes come: with length 10 it
    // needs 16 in all.
    if (reader.remaining() < length) {
        return std::nullopt;
    }
    frame.payload = reader.take(length);
    buffer.remove(0, 6 + length);
    return frame;
}

std::optional<Snac> parseSnac(const QByteArray& payload) {
    if (payload.size() < 10) {
        return std::nullopt;
    }
    Reader reader{payload};
    Snac snac;
    snac.family = reader.u16();
    snac.subtype = reader.u16();
    snac.flags = reader.u16();
    snac.request = reader.u32();
    // A flagged SNAC starts its body with a length-prefixed block of extra data.
    if ((snac.flags & 0x8000) != 0 && reader.remaining() >= 2) {
        reader.take(reader.u16());
    }
    snac.body = reader.take(reader.remaining());
    return snac;
}

std::string key(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c != ' ') {
            // tolower() is undefined for most negative values, which a plain char above 0x7F can
            // be.
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

} // namespace velmorin::aimtest
