#pragma once
// The session's event sounds, played through the sound board (which applies the member's switches).
#include "clientkit/session/session_services.hpp"
#include "clientkit/sounds/sound_board.hpp"

namespace velmorin {

class BoardSoundPlayer : public SoundPlayer {
public:
    void play(SoundEvent event) override { SoundBoard::play(event); }
};

} // namespace velmorin
