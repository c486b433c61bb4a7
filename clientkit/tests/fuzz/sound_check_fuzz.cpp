// libFuzzer target for the sound check: how long a file in a sound pack plays, read from its own headers
// (WAV chunks, MP3 frame headers, the MP4 movie header). Any bytes must end in a length or nothing, never
// a crash, a read past the end or undefined arithmetic.
#include "clientkit/sounds/sound_duration.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    (void)velmorin::soundDuration(velmorin::ByteView(data, size));
    return 0;
}
