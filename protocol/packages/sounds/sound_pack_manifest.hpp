#pragma once
// The content of a sound pack's "pack.json": who made it and which file plays for which event.
#include "protocol/packages/sounds/sound_event.hpp"
#include "protocol/records/coding/record.hpp"

#include <map>
#include <optional>
#include <string>

namespace velmorin {

struct SoundPackManifest {
    std::string id;
    OutsideWords name;
    std::optional<OutsideWords> author;
    std::optional<std::string> version;
    std::optional<double> volume;              // 0 to 1
    std::map<std::string, std::string> sounds; // event name to sound file name

    // The entries of `sounds` whose key is exactly an event's raw value.
    std::map<SoundEvent, std::string> files() const;

    static constexpr auto fields() {
        return Fields{
            field("id", &SoundPackManifest::id),         field("name", &SoundPackManifest::name),
            field("author", &SoundPackManifest::author), field("version", &SoundPackManifest::version),
            field("volume", &SoundPackManifest::volume), field("sounds", &SoundPackManifest::sounds)};
    }
};

} // namespace velmorin
