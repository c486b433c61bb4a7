#pragma once
// Whether a session event makes a sound, and from which pack: the built-in synthesised packs or a pack
// the member installed under the packs folder. The board never decodes audio; it hands the event and
// the pack id to the platform adapter, which plays it. Main thread only, except where noted.
#include "protocol/packages/bytes.hpp"
#include "protocol/packages/sounds/sound_event.hpp"
#include "protocol/packages/sounds/sound_packs.hpp"
#include "protocol/records/outside_words.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class UserDefaults;

struct SoundBoard {
    SoundBoard() = delete;

    struct Pack {
        std::string id;
        OutsideWords name;
        std::optional<OutsideWords> author;
        std::optional<std::filesystem::path> folder; // absent for the built-in packs
        std::optional<std::map<SoundEvent, std::string>> files;
        double volume = 1.0;

        bool operator==(const Pack&) const = default;
    };

    // Where the member's pack choice lives: it travels with the member's appearance. Until a store of
    // the appearance is set, the choice is kept for this run only.
    struct Choice {
        std::function<std::optional<std::string>()> read;
        std::function<void(const std::string&)> write;
    };
    // Told when the member installs a package or removes a pack that kept one.
    struct Locker {
        std::function<void(std::string_view kind, const std::string& id)> installed;
        std::function<void(std::string_view kind, const std::string& id)> removed;
    };

    static inline bool enabled = true;
    static inline bool hasMacPack = false;
    static inline std::string defaultPack{SoundPacks::chiptune};
    static constexpr std::string_view offKey = "sounds.off";
    static constexpr std::string_view volumeKey = "sounds.volume";
    static constexpr std::string_view legacyPackKey = "sounds.pack";
    static constexpr std::string_view lockerKind = "sounds";
    static constexpr std::string_view originalName = ".original.velsounds";

    // Settings, packs folder, choice and locker; tests replace them. The defaults are the standard
    // settings and $XDG_DATA_HOME/Velmorin/Sound Packs.
    static void useDefaults(UserDefaults* defaults);
    static void usePacksFolder(std::optional<std::filesystem::path> folder);
    static void useChoice(Choice choice);
    static void useLocker(Locker locker);
    // Emptying the platform's cache of loaded sounds; the platform adapter installs it.
    static void useCacheClearer(std::function<void()> clear);

    static std::filesystem::path packsFolder();
    static std::vector<Pack> packs();
    // Safe off the main thread: touches only the folder.
    static std::vector<Pack> installedPacks(const std::filesystem::path& folder);
    static std::string currentPack();
    static void choose(const std::string& pack);
    static bool isOn(SoundEvent event);
    static void set(SoundEvent event, bool on);
    static double volume();
    static void setVolume(double volume);
    static void play(SoundEvent event);
    static void preview(SoundEvent event, const std::optional<std::string>& pack = std::nullopt);
    static std::optional<std::filesystem::path> file(SoundEvent event, const Pack& pack);
    static void adoptLegacyChoice();
    static void clearSoundCache();

    // Installing. Failures throw SoundPacks::Problem with a sentence for the member, or
    // std::filesystem::filesystem_error. The installer proper touches only the folder and may run off
    // the main thread; `install(from)` then makes the pack the choice and tells the locker, so its
    // caller runs `adopt` on the main thread.
    using Check = std::function<std::optional<std::string>(ByteView)>;
    static Pack install(const std::filesystem::path& from);
    static Pack installFile(const std::filesystem::path& from);
    static void adopt(const Pack& installed);
    static Pack install(ByteView package, const std::filesystem::path& into, const Check& check);
    static Pack install(const SoundPacks::Unpacked& unpacked, const std::optional<Bytes>& original,
                        const std::filesystem::path& into, const Check& check);
    static std::optional<std::string> checkSound(ByteView sound);
    static std::optional<Bytes> original(const Pack& pack);
    // Deletes the pack's folder and tells the locker when it kept a package. The file work alone may run
    // off the main thread: it says whether a package was kept, and `didRemove` then tells the locker.
    static void remove(const Pack& pack);
    static bool removeFolder(const Pack& pack);
    static void didRemove(const Pack& pack, bool keptPackage);
};

} // namespace velmorin
