#pragma once
// Renders the note lists of the synthesised packs into complete WAV files in memory: mono, 16-bit,
// 22,050 samples a second. Pure; the platform caches what it renders.
#include "protocol/packages/sounds/synth_packs.hpp"

#include <QByteArray>

#include <span>
#include <string_view>

namespace velmorin {

struct Chiptune {
    Chiptune() = delete;

    static constexpr int sampleRate = 22050;
    // The synthesised packs' volumes are small; this brings them to a useful loudness.
    static constexpr double loudness = 4.4;

    // Notes of negative or non-finite length add nothing; an input whose file would pass 32-bit sizes
    // is cut short there.
    static QByteArray render(std::span<const SynthPacks::Note> notes, SynthPacks::Wave wave,
                             double amplitude);
    // The event's sound in the synthesised pack ("soft", or the chiptune table for any other id).
    static QByteArray wav(SoundEvent event, std::string_view pack);
};

} // namespace velmorin
