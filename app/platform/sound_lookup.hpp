#pragma once
// Turns an event and a pack id into a sound ready to play: a rendered synthesised sound or a file of an
// installed pack, with its loudness. Each is loaded once per pack and event and kept until the cache is
// emptied (after packs are installed, removed or changed). Main thread only.
#include "protocol/packages/sounds/sound_event.hpp"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace velmorin {

struct LoadedSound {
    std::string key;                          // "pack/event"
    std::variant<QByteArray, QString> source; // WAV bytes in memory, or the path of a pack's file
};

struct PlayableSound {
    std::shared_ptr<const LoadedSound> sound;
    double volume; // the pack's loudness times the board's volume
};

class SoundLookup {
public:
    std::optional<PlayableSound> sound(SoundEvent event, const std::string& pack);
    void clear() { cache_.clear(); }
    bool holds(const std::string& key) const { return cache_.contains(key); }

private:
    struct Entry {
        std::shared_ptr<const LoadedSound> sound;
        double packVolume;
    };
    std::map<std::string, Entry> cache_;
};

} // namespace velmorin
