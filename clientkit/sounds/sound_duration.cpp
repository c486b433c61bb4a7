/*
 * Works out playing time from header arithmetic alone, without decoding any audio. The detected
 * format picks one of three readers. The WAV reader divides the data size by the byte rate, the
 * MP3 reader walks from frame to frame adding up their lengths, and the MP4 reader descends into
 * "moov" to find "mvhd". Each gives nothing when the fields it needs are absent or would lead to a
 * division by zero. They share no state, only the bounds-unchecked integer readers at the top.
 */
#include "clientkit/sounds/sound_duration.hpp"

#include "protocol/packages/sounds/sound_packs.hpp"

#include <cstdint>
#include <string_view>

namespace velmorin {
namespace {

// Callers must make sure four bytes exist at the offset. The top byte is widened before its shift
// because a plain int could overflow into the sign bit.
uint32_t le32(ByteView d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}
uint32_t be32(ByteView d, std::size_t at) {
    return (static_cast<uint32_t>(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3];
}
uint64_t be64(ByteView d, std::size_t at) {
    return (static_cast<uint64_t>(be32(d, at)) << 32) | be32(d, at + 4);
}
bool tagAt(ByteView d, std::size_t at, std::string_view tag) {
    if (d.size() < at + tag.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tag.size(); ++i) {
        if (d[at + i] != static_cast<uint8_t>(tag[i])) {
            return false;
        }
    }
    return true;
}

std::optional<double> wavDuration(ByteView d) {
    std::optional<uint32_t> byteRate;
    std::optional<uint32_t> dataSize;
    for (std::size_t at = 12; at + 8 <= d.size();) {
        const uint32_t size = le32(d, at + 4);
        if (tagAt(d, at, "fmt ") && size >= 16 && at + 8 + 16 <= d.size()) {
            // The byte rate sits eight bytes into the chunk body, after the format, channel count
            // and sample rate.
            byteRate = le32(d, at + 8 + 8);
        } else if (tagAt(d, at, "data")) {
            // A stream cut short plays only what is there.
            dataSize = static_cast<uint32_t>(std::min<uint64_t>(size, d.size() - at - 8));
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + static_cast<uint64_t>(size) + (size & 1);
    }
    if (!byteRate || *byteRate == 0 || !dataSize) {
        return std::nullopt;
    }
    return static_cast<double>(*dataSize) / *byteRate;
}

std::optional<double> mp3Duration(ByteView d) {
    std::size_t at = 0;
    if (tagAt(d, 0, "ID3") && d.size() >= 10) {
        // The tag size holds seven bits per byte, so bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257 and
        // the first frame is at 267.
        at = 10 + ((d[6] & 0x7f) << 21 | (d[7] & 0x7f) << 14 | (d[8] & 0x7f) << 7 | (d[9] & 0x7f));
    }
    static constexpr int bitratesV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                           112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int bitratesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int rates[4] = {44100, 48000, 32000, 0};
    double seconds = 0;
    int frames = 0;
    while (at + 4 <= d.size()) {
        if (d[at] != 0xff || (d[at + 1] & 0xe0) != 0xe0) {
            break;
        }
        const int version = (d[at + 1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int layer = (d[at + 1] >> 1) & 3;   // 1: layer III
        const int bitrateIndex = d[at + 2] >> 4;
        const int rateIndex = (d[at + 2] >> 2) & 3;
        const int padding = (d[at + 2] >> 1) & 1;
        if (version == 1 || layer != 1 || rates[rateIndex] == 0) {
            break;
        }
        const bool mpeg1 = version == 3;
        const int bitrate = (mpeg1 ? bitratesV1 : bitratesV2)[bitrateIndex] * 1000;
        const int rate = rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
        if (bitrate == 0) {
            break;
        }
        const int samples = mpeg1 ? 1152 : 576;
        // At MPEG-1, 128 kbit/s and 44100 Hz this is 144 * 128000 / 44100 = 417 bytes, plus the
        // padding byte if flagged; the frame lasts about 0.026 seconds.
        at += static_cast<std::size_t>(samples / 8 * bitrate / rate + padding);
        seconds += static_cast<double>(samples) / rate;
        ++frames;
    }
    if (frames == 0) {
        return std::nullopt;
    }
    return seconds;
}

// The movie header inside "moov": its time scale and duration.
std::optional<double> mp4Duration(ByteView d, std::size_t from, std::size_t to, int depth) {
    for (std::size_t at = from; at + 8 <= to;) {
        uint64_t size = be32(d, at);
        std::size_t header = 8;
        if (size == 1 && at + 16 <= to) {
            size = be64(d, at + 8);
            header = 16;
        } else if (size == 0) {
            size = to - at;
        }
        // A box smaller than its own header would stall the walk, and one larger than the rest
        // would lead it out of bounds.
        if (size < header || size > to - at) {
            return std::nullopt;
        }
        if (tagAt(d, at + 4, "moov") && depth == 0) {
            return mp4Duration(d, at + header, at + size, 1);
        }
        if (tagAt(d, at + 4, "mvhd") && depth == 1) {
            const std::size_t body = at + header;
            const bool wide = body < to && d[body] == 1;
            // Version and flags take 4 bytes, then two times of 4 bytes each, or 8 in version 1,
            // so the scale is at body + 12 or body + 20.
            const std::size_t scaleAt = body + 4 + (wide ? 16 : 8);
            if (scaleAt + (wide ? 12 : 8) > at + size) {
                return std::nullopt;
            }
            const uint32_t scale = be32(d, scaleAt);
            const uint64_t length = wide ? be64(d, scaleAt + 4) : be32(d, scaleAt + 4);
            if (scale == 0) {
                return std::nullopt;
            }
            return static_cast<double>(length) / scale;
        }
        at += static_cast<std::size_t>(size);
    }
    return std::nullopt;
}

} // namespace

std::optional<double> soundDuration(ByteView sound) {
    const auto format = SoundPacks::format(sound);
    if (!format) {
        return std::nullopt;
    }
    switch (*format) {
    case SoundPacks::Format::wav:
        return wavDuration(sound);
    case SoundPacks::Format::mp3:
        return mp3Duration(sound);
    case SoundPacks::Format::m4a:
        return mp4Duration(sound, 0, sound.size(), 0);
    }
    return std::nullopt;
}

} // namespace velmorin
