#pragma once
// The loopback OSCAR and TOC servers' own frame coding: a small big-endian writer and reader, FLAP
// frames and SNAC headers, TLV lists. Written for the servers alone, apart from the client's engines,
// so that a fault in one is not copied into the other.
#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmorin::aimtest {

struct Writer {
    QByteArray bytes;

    Writer& u8(uint8_t value);
    Writer& u16(uint16_t value);
    Writer& u32(uint32_t value);
    Writer& raw(const QByteArray& value);
    Writer& raw(std::string_view value);
    Writer& string8(std::string_view value);
    Writer& string16(std::string_view value);
    Writer& tlv(uint16_t type, const QByteArray& value);
    Writer& tlv(uint16_t type, std::string_view value) {
        return tlv(type, QByteArray(value.data(), static_cast<qsizetype>(value.size())));
    }
};

struct ShortFrame : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Reader {
    const QByteArray& bytes;
    qsizetype at = 0;

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    QByteArray take(qsizetype count);
    std::string string8();
    std::string string16();
    qsizetype remaining() const { return bytes.size() - at; }
    // Every TLV to the end; the first of each type kept.
    std::map<uint16_t, QByteArray> tlvs();
};

struct Flap {
    uint8_t channel = 0;
    uint16_t sequence = 0;
    QByteArray payload;
};

struct Snac {
    uint16_t family = 0;
    uint16_t subtype = 0;
    uint16_t flags = 0;
    uint32_t request = 0;
    QByteArray body;
};

QByteArray flap(uint8_t channel, uint16_t sequence, const QByteArray& payload);
QByteArray snacBytes(uint16_t family, uint16_t subtype, uint32_t request, const QByteArray& body);
// Takes one whole frame off the front of the buffer, if there is one; throws on a frame that does not
// start with '*'.
std::optional<Flap> takeFlap(QByteArray& buffer);
std::optional<Snac> parseSnac(const QByteArray& payload);

// A screen name's key: lower case, spaces removed.
std::string key(std::string_view name);

} // namespace velmorin::aimtest
