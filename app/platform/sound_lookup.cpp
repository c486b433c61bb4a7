/*
 * Builds each sound on first request and serves it from the cache afterwards. The pack's name
 * picks one of two routes: rendering WAV bytes for the built-in packs, or finding a file on disk
 * for an installed one. When an installed pack has no file for the event, the lookup starts again
 * with the default pack.
 */
#include "app/platform/sound_lookup.hpp"
#include "app/widgets/text/std_text.hpp"

#include "clientkit/sounds/chiptune.hpp"
#include "clientkit/sounds/sound_board.hpp"

#include <filesystem>

namespace velmorin {

std::optional<PlayableSound> SoundLookup::sound(SoundEvent event, const std::string& pack) {
    const std::string key = pack + "/" + std::string(SoundEvents::info(event).rawValue);
    if (!cache_.contains(key)) {
        if (pack == SoundPacks::mac || pack == SoundPacks::chiptune || pack == SoundPacks::soft) {
            // This desktop has no system sounds: the system-sound pack plays the chiptune sounds.
            const std::string_view synth =
                pack == SoundPacks::mac ? SoundPacks::chiptune : std::string_view(pack);
            cache_[key] = {std::make_shared<LoadedSound>(LoadedSound{key, Chiptune::wav(event, synth)}), 1.0};
        } else {
            std::optional<Entry> loaded;
            for (const SoundBoard::Pack& installed : SoundBoard::installedPacks(SoundBoard::packsFolder())) {
                if (installed.id != pack) {
                    continue;
                }
                std::error_code error;
                if (const auto file = SoundBoard::file(event, installed);
                    file && std::filesystem::is_regular_file(*file, error)) {
                    loaded = Entry{std::make_shared<LoadedSound>(LoadedSound{key, qs(file->string())}),
                                   installed.volume};
                }
                break;
            }
            // The fallback's sound is cached under the default pack's key, and the recursion ends
            // there because a default pack without a file gives nullopt.
            if (!loaded) {
                // Only the default pack's own key is cached, so a missing pack is looked for again next time.
                return pack == SoundBoard::defaultPack ? std::nullopt : sound(event, SoundBoard::defaultPack);
            }
            cache_[key] = *loaded;
        }
    }
    const Entry& entry = cache_.at(key);
    // The board's volume is read on each call, so a change also reaches cached sounds; the pack's
    // own loudness stays as cached until clear().
    return PlayableSound{entry.sound, entry.packVolume * SoundBoard::volume()};
}

} // namespace velmorin
