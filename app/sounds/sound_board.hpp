#pragma once
// The sound board's switches that start-up sets. The board that plays the packs grows here.
#include <string>

namespace velmorin {

struct SoundBoard {
    // This desktop has no pack of system sounds, so the built-in chiptune pack is the default.
    static inline bool hasMacPack = false;
    static inline std::string defaultPack = "chiptune";
    static inline bool enabled = true;

    // A pack choice kept under the old setting moves into the member's appearance; nothing to move yet.
    static void adoptLegacyChoice() {}
    static void clearSoundCache() {}
};

} // namespace velmorin
