#pragma once
// The sounds of the two synthesised built-in packs, "chiptune" and "soft", as short melodies.
#include "protocol/packages/sounds/sound_event.hpp"

#include <span>
#include <string_view>

namespace velmorin {

struct SynthPacks {
    SynthPacks() = delete;

    enum class Wave { square, triangle, sine };

    struct Note {
        double frequency; // hertz
        double duration;  // seconds
    };

    struct Sound {
        std::span<const Note> notes; // played one right after the other
        Wave wave;
        double volume; // linear amplitude of the whole sound
    };

    // The soft pack's sound when `pack` is exactly "soft", otherwise the chiptune pack's.
    static const Sound& sound(SoundEvent event, std::string_view pack);
    static const Sound& chiptune(SoundEvent event);
    static const Sound& soft(SoundEvent event);
};

template <> struct WordSet<SynthPacks::Wave> {
    static constexpr std::array words{
        std::pair{SynthPacks::Wave::square, std::string_view{"square"}},
        std::pair{SynthPacks::Wave::triangle, std::string_view{"triangle"}},
        std::pair{SynthPacks::Wave::sine, std::string_view{"sine"}},
    };
};

} // namespace velmorin
