#pragma once
// How long a sound file plays, read from its own headers (WAV chunks, MP3 frame headers, the MP4
// movie header), so a pack can be checked without an audio device. Nothing when the bytes are not a
// sound of a kind the packs may hold.
#include "protocol/packages/bytes.hpp"

#include <optional>

namespace velmorin {

std::optional<double> soundDuration(ByteView sound);

} // namespace velmorin
