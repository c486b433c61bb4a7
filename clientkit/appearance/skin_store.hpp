#pragma once
// The skins installed on this computer: one folder per skin under the skins folder, holding the
// re-encoded "skin.json", the pictures and fonts it names, an optional preview and the package itself.
// Keeps no state but an optional folder override; everything is read from disk on each call.
#include "clientkit/sounds/sound_board.hpp"
#include "protocol/packages/bytes.hpp"
#include "protocol/records/outside_words.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class LoadedSkin;

struct SkinStore {
    SkinStore() = delete;

    struct Installed {
        std::string id;
        OutsideWords name;
        std::optional<OutsideWords> author;
        std::filesystem::path folder;

        // "preview.png" in the folder when there is one, looked up on every call.
        std::optional<std::filesystem::path> preview() const;
        bool operator==(const Installed&) const = default;
    };

    struct Installation {
        Installed skin;
        // The sound pack the skin brought, when it had one.
        std::optional<std::string> soundPack;
    };

    // Told when the member installs or removes a skin; the same shape as the sound board's.
    using Locker = SoundBoard::Locker;

    static constexpr std::string_view lockerKind = "skin";
    static constexpr std::string_view originalName = ".original.velskin";

    // Replaces the skins folder (screenshot mode, tests). Main thread; read before work is queued.
    static inline std::optional<std::filesystem::path> folderOverride;
    static void useLocker(Locker locker);

    // $XDG_DATA_HOME/Velmorin/Skins unless overridden; not created here.
    static std::filesystem::path folder();
    // The valid skins in the folder: by folder name, the first of each id, then in the file browser's
    // order of their names. Safe off the main thread.
    static std::vector<Installed> installed(const std::filesystem::path& in);
    static std::shared_ptr<LoadedSkin> load(const std::string& id, const std::filesystem::path& from);

    // The installer proper: touches only the two folders and may run off the main thread. Failures throw
    // Skins::Problem, SoundPacks::Problem or std::filesystem::filesystem_error.
    static Installation install(ByteView package, const std::filesystem::path& into,
                                const std::filesystem::path& soundsInto, const SoundBoard::Check& check);
    // The file work of installing a package the member chose: the size limit, reading, installing into
    // `folder()` and the packs folder. Safe off the main thread when the folders were fixed before.
    static Installation installFile(const std::filesystem::path& from, const std::filesystem::path& into,
                                    const std::filesystem::path& soundsInto);
    // On the main thread after installFile: the new skin (and its sound pack) become the member's
    // choice, the loaded skin is reloaded and the locker is told.
    static void adopt(const Installation& installation);
    // installFile then adopt, on the calling (main) thread.
    static Installed install(const std::filesystem::path& from);

    // Deletes the skin's folder, ignoring failures. Safe off the main thread.
    static void removeFolder(const Installed& skin);
    // On the main thread after removeFolder: reloads the loaded skin and tells the locker.
    static void didRemove(const Installed& skin);
    static void remove(const Installed& skin);

    static std::optional<Bytes> original(const Installed& skin);
};

} // namespace velmorin
