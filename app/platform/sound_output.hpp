#pragma once
// Where looked-up sounds are played. The desktop's output plays through Qt Multimedia; tests record.
#include "app/platform/sound_lookup.hpp"

#include <memory>

namespace velmorin {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts the sound and returns at once. A sound still playing keeps playing: each call gets its own
    // player, so a repeated event sounds on top of the one before.
    virtual void play(const PlayableSound& sound) = 0;
};

// WAV bytes through QAudioSink, files through QMediaPlayer; silence when there is no audio output.
std::unique_ptr<SoundOutput> makeDesktopSoundOutput();

} // namespace velmorin
