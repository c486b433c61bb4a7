/*
 * Turns a zip archive held in memory into a list of names and unpacked contents. The end record is
 * found by scanning backwards and gives the place and entry count of the central directory, which
 * is then walked in order. Sizes, method, flags and CRC come from that directory; an entry's local
 * header only shows where its data starts. Each entry is unpacked and its CRC compared before it
 * joins the list, and a failed check throws, so callers get the whole list or none of it.
 */
#include "protocol/packages/zip/zip.hpp"

#include "protocol/packages/zip/crc32.hpp"
#include "protocol/packages/zip/inflate.hpp"

#include <cstddef>
#include <string>

namespace velmorin {
namespace {

// Signatures as read little-endian: this one is the bytes 50 4B 05 06 in the archive.
constexpr uint32_t endSignature = 0x06054b50;
constexpr uint32_t centralSignature = 0x02014b50;
constexpr uint32_t localSignature = 0x04034b50;
// Fixed parts only; names, extra fields and comments of variable length follow them.
constexpr std::size_t endRecordSize = 22;
constexpr std::size_t centralHeaderSize = 46;
constexpr std::size_t localHeaderSize = 30;
// The end record plus the longest archive comment (65,535 bytes).
constexpr std::size_t endSearchWindow = endRecordSize + 65535;
// In a 32-bit size field this value means the real size is in a zip64 extra field, which is not
// read here.
constexpr uint32_t zip64Marker = 0xFFFFFFFF;

[[noreturn]] void failZip(std::string sentence) {
    throw Zip::Problem(Sentence::words(sentence));
}

// Callers check bounds before reading.
uint16_t u16(ByteView bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
uint32_t u32(ByteView bytes, std::size_t at) {
    // Widened before shifting: a byte of 0x80 or more, promoted to int, would reach the sign bit
    // at << 24.
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// UTF-8 with each maximal invalid subsequence replaced by U+FFFD.
std::string decodeName(ByteView bytes) {
    static constexpr const char* replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of plain ASCII, the usual case, are copied whole.
        std::size_t run = i;
        while (run < bytes.size() && bytes[run] < 0x80) {
            ++run;
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + i), run - i);
        i = run;
        if (i == bytes.size()) {
            break;
        }
        const uint8_t lead = bytes[i];
        int needed = 0;
        // Bounds for the second byte only; later ones may be 80 to BF. The special leads narrow
        // them to shut out overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF
        // (F4).
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead == 0xE0) {
            needed = 2;
            low = 0xA0;
        } else if (lead == 0xED) {
            needed = 2;
            high = 0x9F;
        } else if (lead >= 0xE1 && lead <= 0xEF) {
            needed = 2;
        } else if (lead == 0xF0) {
            needed = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            needed = 3;
        } else if (lead == 0xF4) {
            needed = 3;
            high = 0x8F;
        } else {
            out += replacement;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        int got = 0;
        while (got < needed && end < bytes.size()) {
            const uint8_t next = bytes[end];
            // The byte that doesn't fit is not consumed but looked at again as a new start: E2 82
            // 41 gives one U+FFFD, then "A".
            if (next < (got == 0 ? low : 0x80) || next > (got == 0 ? high : 0xBF)) {
                break;
            }
            ++end;
            ++got;
        }
        if (got == needed) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), end - i);
        } else {
            out += replacement;
        }
        i = end;
    }
    return out;
}

// Needs at least endRecordSize bytes, or the starting position would wrap. Going backwards, the
// signature nearest the end wins.
std::size_t findEndRecord(ByteView archive) {
    const std::size_t n = archive.size();
    const std::size_t lowest = n > endSearchWindow ? n - endSearchWindow : 0;
    for (std::size_t at = n - endRecordSize;; --at) {
        if (u32(archive, at) == endSignature) {
            return at;
        }
        // Tested before the decrement, so `at` never passes below zero; a 22-byte archive gets
        // exactly one try.
        if (at == lowest) {
            failZip(Zip::notZip);
        }
    }
}

Bytes unpackEntry(ByteView data, uint16_t method, uint32_t uncompressedSize, const std::string& name) {
    switch (method) {
    case 8: {
        // The declared size is the output limit, so longer output throws inside run(); the
        // comparison below catches shorter output.
        Bytes out = Inflate::run(data, uncompressedSize);
        if (out.size() != uncompressedSize) {
            failZip(Zip::damaged);
        }
        return out;
    }
    case 0:
        if (data.size() != uncompressedSize) {
            failZip(Zip::damaged);
        }
        return Bytes(data.begin(), data.end());
    default:
        failZip("\u201C" + name +
                "\u201D is compressed in a way Velmorin can't read. Make it with a regular zip tool.");
    }
}

} // namespace

std::vector<Zip::File> Zip::files(ByteView archive, int64_t maxEntries, int64_t maxTotal) {
    const std::size_t n = archive.size();
    if (n < endRecordSize) {
        failZip(notZip);
    }
    const std::size_t end = findEndRecord(archive);
    const uint16_t total = u16(archive, end + 10);
    const uint32_t directorySize = u32(archive, end + 12);
    const uint32_t directoryOffset = u32(archive, end + 16);
    // The count is judged before anything else, so a damaged archive with too many files is
    // reported for its size.
    if (total > maxEntries) {
        failZip("It has too many files (" + std::to_string(total) + "; at most " +
                std::to_string(maxEntries) + ").");
    }
    // Added in 64 bits, as two 32-bit values could wrap to a small sum and pass.
    if (uint64_t{directoryOffset} + directorySize > end) {
        failZip(damaged);
    }

    std::vector<File> files;
    files.reserve(total);
    int64_t unpackedTotal = 0;
    std::size_t at = directoryOffset;
    for (uint16_t entry = 0; entry < total; ++entry) {
        if (at + centralHeaderSize > end || u32(archive, at) != centralSignature) {
            failZip(damaged);
        }
        const uint16_t flags = u16(archive, at + 8);
        const uint16_t method = u16(archive, at + 10);
        const uint32_t crc = u32(archive, at + 16);
        const uint32_t compressedSize = u32(archive, at + 20);
        const uint32_t uncompressedSize = u32(archive, at + 24);
        const uint16_t nameLength = u16(archive, at + 28);
        const uint16_t extraLength = u16(archive, at + 30);
        const uint16_t commentLength = u16(archive, at + 32);
        const uint32_t localOffset = u32(archive, at + 42);
        if (at + centralHeaderSize + nameLength > end) {
            failZip(damaged);
        }
        std::string name = decodeName(archive.subspan(at + centralHeaderSize, nameLength));
        // Advanced before the tests below, so skipping a folder still lands on the next header. A
        // length that overshoots is caught by the next entry's bounds test.
        at += centralHeaderSize + nameLength + extraLength + commentLength;

        // Folders are skipped before any other test, but they did count toward the entry limit.
        if (name.ends_with('/')) {
            continue;
        }
        if ((flags & 1) != 0) {
            failZip("It's encrypted.");
        }
        if (compressedSize == zip64Marker || uncompressedSize == zip64Marker) {
            failZip("It's too big.");
        }
        // Declared sizes are summed before any data is touched, so the entry that crosses the cap
        // fails without being inflated.
        unpackedTotal += uncompressedSize;
        if (unpackedTotal > maxTotal) {
            failZip("It's too big unpacked (at most " + std::to_string(maxTotal / 1'000'000) + " MB).");
        }
        if (uint64_t{localOffset} + localHeaderSize > n || u32(archive, localOffset) != localSignature) {
            failZip(damaged);
        }
        // The local header's own name and extra lengths count here, since its extra field may
        // differ from the directory's. At offset 0 with a 5-byte name and no extra field, data
        // starts at 35.
        const uint64_t dataStart = uint64_t{localOffset} + localHeaderSize + u16(archive, localOffset + 26) +
                                   u16(archive, localOffset + 28);
        if (dataStart + compressedSize > n) {
            failZip(damaged);
        }
        Bytes data = unpackEntry(archive.subspan(static_cast<std::size_t>(dataStart), compressedSize), method,
                                 uncompressedSize, name);
        // Taken over the unpacked bytes, so it also catches damage that still decodes to the right
        // size.
        if (CRC32::of(data) != crc) {
            failZip(damaged);
        }
        files.push_back(File{std::move(name), std::move(data)});
    }
    return files;
}

} // namespace velmorin
