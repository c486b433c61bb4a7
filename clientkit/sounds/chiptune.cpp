/*
 * Synthesises notes into samples and wraps them in a WAV header. wav() looks up an event's sound
 * in a pack and scales its volume; render() lays the notes end to end, giving each a waveform and
 * a fading envelope, and then writes the header once the number of samples is known. The small
 * helpers clip values to 16 bits and write numbers in the byte order the format needs.
 */
#include "clientkit/sounds/chiptune.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace velmorin {
namespace {

// The most samples whose size fields still fit in 32 bits.
constexpr uint64_t maximumSamples = (std::numeric_limits<uint32_t>::max() - 36) / 2;

// `phase` is the position within one cycle, from 0 up to 1. The triangle starts at its peak: 0
// gives 1, 0.25 gives 0 and 0.5 gives -1.
double waveValue(SynthPacks::Wave wave, double phase) {
    switch (wave) {
    case SynthPacks::Wave::square:
        return phase < 0.5 ? 1.0 : -1.0;
    case SynthPacks::Wave::triangle:
        return std::abs(phase - 0.5) * 4 - 1;
    case SynthPacks::Wave::sine:
        return std::sin(2 * std::numbers::pi * phase);
    }
    return 0;
}

// Clips to full scale, since a pack's volume times the loudness may exceed 1; the lowest result is
// -32767.
int16_t sample(double value) {
    if (value >= 1) {
        return 32767;
    }
    return static_cast<int16_t>(std::max(value, -1.0) * 32767);
}

// Low byte first whatever the machine's own order, as WAV requires; put32 builds on this with the
// low half first.
void put16(QByteArray& out, uint16_t value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>(value >> 8));
}

void put32(QByteArray& out, uint32_t value) {
    put16(out, static_cast<uint16_t>(value & 0xffff));
    put16(out, static_cast<uint16_t>(value >> 16));
}

} // namespace

QByteArray Chiptune::render(std::span<const SynthPacks::Note> notes, SynthPacks::Wave wave,
                            double amplitude) {
    std::vector<int16_t> samples;
    for (const SynthPacks::Note& note : notes) {
        if (!std::isfinite(note.duration) || note.duration <= 0) {
            continue;
        }
        const double wanted = std::floor(note.duration * sampleRate);
        const uint64_t room = maximumSamples - samples.size();
        // The minimum is taken as a double because converting a huge length straight to an integer
        // would be undefined. Once the room is used up, later notes add no samples.
        const auto count = static_cast<uint64_t>(std::min(wanted, static_cast<double>(room)));
        for (uint64_t j = 0; j < count; ++j) {
            const double t = static_cast<double>(j) / sampleRate;
            const double x = note.frequency * t;
            const double phase = x - std::trunc(x);
            // The fade scales with the note's length, so short and long notes alike fall to about
            // e^-5, or 0.7% of their starting level, by the end.
            const double envelope = std::exp(-5 * t / note.duration);
            samples.push_back(sample(envelope * (waveValue(wave, phase) * amplitude)));
        }
    }
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + dataBytes));
    out.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44. A half-second note has
    // 11,025 samples, so 22,050 data bytes and a size of 22,086 here.
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, sampleRate);
    put32(out, sampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.append("data", 4);
    put32(out, dataBytes);
    for (int16_t value : samples) {
        put16(out, static_cast<uint16_t>(value));
    }
    return out;
}

QByteArray Chiptune::wav(SoundEvent event, std::string_view pack) {
    const SynthPacks::Sound& sound = SynthPacks::sound(event, pack);
    return render(sound.notes, sound.wave, sound.volume * loudness);
}

} // namespace velmorin
