/*
 * ZipBuilder collects entries, and build turns them into one archive: a local header and file data
 * for each entry in turn, then the directory, then the end record. Values are worked out from the
 * entries unless an optional field replaces them, so a test sets only what it is about. deflateRaw
 * packs the data of deflated entries, and inflateRawWithZlib unpacks a stream so that another
 * decoder's result can be compared with zlib's.
 */
#pragma once
// Builds zip archives byte by byte so tests can craft exactly the damage they need. Every field the
// reader looks at can be overridden per entry; deflate data comes from zlib (a test-only oracle).
#include "protocol/packages/bytes.hpp"
#include "protocol/packages/zip/crc32.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::testing {

inline Bytes deflateRaw(ByteView data, int level = Z_DEFAULT_COMPRESSION, int strategy = Z_DEFAULT_STRATEGY) {
    z_stream stream{};
    // Negative window bits give a raw stream without zlib's header and trailer, the form a zip
    // entry holds.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // Sized for the worst case, so that one deflate call with Z_FINISH can end the stream; no loop
    // supplies more room.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    out.resize(stream.total_out);
    return out;
}

// zlib's raw inflate, or nothing when zlib refuses the stream.
inline std::optional<Bytes> inflateRawWithZlib(ByteView data, std::size_t limit) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        throw std::runtime_error("inflateInit2");
    }
    // One byte more than the limit: a stream of limit + 1 bytes still comes back, so the caller
    // can see it went over, while a longer one doesn't reach its end and gives nothing.
    Bytes out(limit + 1);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        return std::nullopt;
    }
    out.resize(stream.total_out);
    return out;
}

// A CRC or size set here goes into both the local header and the directory, localOffset into the
// directory only. The file data is written the same either way.
struct ZipEntry {
    std::string name;
    Bytes data;
    uint16_t method = 0; // 0 stored, 8 deflated (data is compressed by the builder)
    uint16_t flags = 0;
    std::optional<uint32_t> crc;
    std::optional<uint32_t> compressedSize;
    std::optional<uint32_t> uncompressedSize;
    std::optional<Bytes> payload; // the bytes written as file data, in place of the packed `data`
    std::optional<uint32_t> localOffset;
};

// total, directoryOffset and directorySize change only what the end record claims; the directory
// itself is still written whole, right after the last entry.
struct ZipBuilder {
    std::vector<ZipEntry> entries;
    std::string comment;
    std::optional<uint16_t> total;
    std::optional<uint32_t> directoryOffset;
    std::optional<uint32_t> directorySize;

    // Returns the builder, not the entry, so a member set after a chain of add calls belongs to
    // the archive.
    ZipBuilder& add(std::string name, std::string_view text, uint16_t method = 0) {
        entries.push_back(
            ZipEntry{.name = std::move(name), .data = Bytes(text.begin(), text.end()), .method = method});
        return *this;
    }

    // The package fuzz targets' input: a list of files, each a 1-byte name length, the name, a 2-byte data
    // length and the data, stored with their true CRC, so that every change reaches the files themselves.
    static ZipBuilder ofFileList(std::string_view input) {
        ZipBuilder zip;
        while (!input.empty()) {
            // Lengths are cut to what is left, so any input gives a list: a length byte of 5 with
            // 2 bytes after it gives a 2-byte name. Each round uses up at least the length byte,
            // so the loop ends.
            const std::size_t nameLength =
                std::min<std::size_t>(static_cast<uint8_t>(input[0]), input.size() - 1);
            std::string name(input.substr(1, nameLength));
            input.remove_prefix(1 + nameLength);
            std::size_t dataLength = 0;
            // A single byte left here isn't a data length: the file stays empty and the byte
            // becomes the next name length.
            if (input.size() >= 2) {
                dataLength =
                    (std::size_t{static_cast<uint8_t>(input[0])} << 8) | static_cast<uint8_t>(input[1]);
                input.remove_prefix(2);
            }
            dataLength = std::min(dataLength, input.size());
            zip.add(std::move(name), input.substr(0, dataLength));
            input.remove_prefix(dataLength);
        }
        return zip;
    }

    Bytes build() const {
        Bytes out;
        Bytes directory;
        for (const ZipEntry& e : entries) {
            // A given payload is written as it is, even with method 8. The CRC and unpacked size
            // still come from data, so they fit the payload only if it unpacks to that.
            const Bytes payload = e.payload ? *e.payload : e.method == 8 ? deflateRaw(e.data) : e.data;
            const uint32_t crc = e.crc.value_or(CRC32::of(e.data));
            const uint32_t compressed = e.compressedSize.value_or(static_cast<uint32_t>(payload.size()));
            const uint32_t uncompressed = e.uncompressedSize.value_or(static_cast<uint32_t>(e.data.size()));
            const auto offset = static_cast<uint32_t>(out.size());
            put32(out, 0x04034b50);
            putSharedFields(out, e, crc, compressed, uncompressed);
            put16(out, 0);
            out.insert(out.end(), e.name.begin(), e.name.end());
            out.insert(out.end(), payload.begin(), payload.end());

            put32(directory, 0x02014b50);
            put16(directory, 20);
            putSharedFields(directory, e, crc, compressed, uncompressed);
            // No extra field, no comment, disk 0 and no attributes. The zeros must still be
            // written, as the format fixes the places of the fields after them.
            put16(directory, 0);
            put16(directory, 0);
            put16(directory, 0);
            put16(directory, 0);
            put32(directory, 0);
            put32(directory, e.localOffset.value_or(offset));
            directory.insert(directory.end(), e.name.begin(), e.name.end());
        }
        const auto offset = static_cast<uint32_t>(out.size());
        out.insert(out.end(), directory.begin(), directory.end());
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, total.value_or(static_cast<uint16_t>(entries.size())));
        put16(out, total.value_or(static_cast<uint16_t>(entries.size())));
        put32(out, directorySize.value_or(static_cast<uint32_t>(directory.size())));
        put32(out, directoryOffset.value_or(offset));
        put16(out, static_cast<uint16_t>(comment.size()));
        out.insert(out.end(), comment.begin(), comment.end());
        return out;
    }

    // Version needed, flags, method, time and date, CRC-32, both sizes, name length.
    static void putSharedFields(Bytes& out, const ZipEntry& e, uint32_t crc, uint32_t compressed,
                                uint32_t uncompressed) {
        put16(out, 20);
        put16(out, e.flags);
        put16(out, e.method);
        put32(out, 0);
        put32(out, crc);
        put32(out, compressed);
        put32(out, uncompressed);
        put16(out, static_cast<uint16_t>(e.name.size()));
    }
    static void put16(Bytes& out, uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    // Low half first, and each half low byte first: 0x04034b50 becomes 50 4B 03 04.
    static void put32(Bytes& out, uint32_t v) {
        put16(out, static_cast<uint16_t>(v));
        put16(out, static_cast<uint16_t>(v >> 16));
    }
};

inline std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace velmorin::testing
