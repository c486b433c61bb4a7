/*
 * Manages the sound packs and the member's sound settings, and passes events to the platform to be
 * played. A pack id goes from the stored choice through currentPack, which replaces one that can't
 * be used, and on to the platform; file() then finds an event's file inside an installed pack. The
 * settings store, packs folder, choice, locker and cache clearer are process-wide hooks that all
 * the static methods share, so they should be set before the methods that depend on them run.
 */
#include "clientkit/sounds/sound_board.hpp"

#include "clientkit/appearance/package_folder.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <set>

namespace velmorin {
namespace fs = std::filesystem;
namespace {

struct Hooks {
    // Not owned: a store passed to useDefaults must outlive its use here, or be replaced by
    // passing null, which brings back the standard one.
    UserDefaults* defaults = nullptr;
    std::optional<fs::path> packsFolder;
    std::optional<std::string> choiceThisRun;
    SoundBoard::Choice choice;
    SoundBoard::Locker locker;
    std::function<void()> clearCache;
};

// A function-local static is built on first use, so a hook can be set even while other statics are
// still being initialised.
Hooks& hooks() {
    static Hooks instance;
    return instance;
}

UserDefaults& settings() {
    return hooks().defaults != nullptr ? *hooks().defaults : UserDefaults::standard();
}

std::string_view raw(SoundEvent event) {
    return SoundEvents::info(event).rawValue;
}

// Once a read hook is set its answer is final, even when empty; the choice kept for this run is
// consulted only without one.
std::optional<std::string> chosen() {
    if (hooks().choice.read) {
        return hooks().choice.read();
    }
    return hooks().choiceThisRun;
}

bool isBuiltIn(std::string_view id) {
    return std::find(SoundPacks::builtIn.begin(), SoundPacks::builtIn.end(), id) != SoundPacks::builtIn.end();
}

// Having no folder is what marks a built-in pack: file(), removeFolder() and original() all stop
// on that.
SoundBoard::Pack builtInPack(std::string_view id, const char* name) {
    return {.id = std::string(id), .name = name, .author = {}, .folder = {}, .files = {}, .volume = 1.0};
}

// The caller must have checked that the pack has a folder, as it is dereferenced here. A pack with
// a file list is bound by it: an event not listed has no file, even if one with a fitting name
// lies in the folder.
std::optional<fs::path> fileFor(SoundEvent event, const SoundBoard::Pack& pack) {
    if (pack.files) {
        const auto found = pack.files->find(event);
        return found != pack.files->end() ? std::optional(*pack.folder / found->second) : std::nullopt;
    }
    // The order is the preference: if an event has both a "wav" and an "mp3" file, the "wav" is
    // used.
    static constexpr std::array extensions{"wav", "aiff", "aif", "mp3", "m4a", "caf"};
    for (const char* extension : extensions) {
        const fs::path candidate = *pack.folder / (std::string(raw(event)) + "." + extension);
        std::error_code error;
        // With the error code overload, a path that can't be examined counts as absent and the
        // search goes on, where the other overload would throw.
        if (fs::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

void SoundBoard::useDefaults(UserDefaults* defaults) {
    hooks().defaults = defaults;
}
void SoundBoard::usePacksFolder(std::optional<fs::path> folder) {
    hooks().packsFolder = std::move(folder);
}
void SoundBoard::useChoice(Choice choice) {
    hooks().choice = std::move(choice);
}
void SoundBoard::useLocker(Locker locker) {
    hooks().locker = std::move(locker);
}
void SoundBoard::useCacheClearer(std::function<void()> clear) {
    hooks().clearCache = std::move(clear);
}

fs::path SoundBoard::packsFolder() {
    if (hooks().packsFolder) {
        return *hooks().packsFolder;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return fs::path(data.toStdString()) / "Velmorin" / "Sound Packs";
}

std::vector<SoundBoard::Pack> SoundBoard::packs() {
    std::vector<Pack> all;
    if (hasMacPack) {
        all.push_back(builtInPack(SoundPacks::mac, "Mac"));
    }
    all.push_back(builtInPack(SoundPacks::chiptune, "Chiptune"));
    all.push_back(builtInPack(SoundPacks::soft, "Soft"));
    std::ranges::move(installedPacks(packsFolder()), std::back_inserter(all));
    return all;
}

std::vector<SoundBoard::Pack> SoundBoard::installedPacks(const fs::path& folder) {
    const std::vector<fs::path> folders = PackageFolders::subfolders(folder);
    // Starting with the built-in ids keeps an installed pack from taking one of them. Among
    // installed packs sharing an id, the first folder in the order of `subfolders` wins.
    std::set<std::string> taken(SoundPacks::builtIn.begin(), SoundPacks::builtIn.end());
    std::vector<Pack> kept;
    for (const fs::path& path : folders) {
        const std::string folderName = path.filename().string();
        Pack pack;
        if (const auto manifestBytes = PackageFolders::readIfAny(path / SoundPacks::manifestName)) {
            const auto manifest = SoundPacks::readManifest(*manifestBytes);
            // A folder whose manifest is unreadable or has a problem is skipped altogether; it
            // doesn't fall back to being treated as a folder without one.
            if (!manifest || SoundPacks::problem(*manifest)) {
                continue;
            }
            pack = {.id = manifest->id,
                    .name = manifest->name,
                    .author = manifest->author,
                    .folder = path,
                    .files = manifest->files(),
                    .volume = manifest->volume.value_or(1.0)};
        } else {
            // Without a manifest the folder's name supplies both id and name, and the file list
            // stays unset, so fileFor searches by event name and extension.
            pack = {.id = SoundPacks::id(folderName),
                    .name = folderName,
                    .author = {},
                    .folder = path,
                    .files = {},
                    .volume = 1.0};
        }
        if (taken.insert(pack.id).second) {
            kept.push_back(std::move(pack));
        }
    }
    // The file browser's order: letters without regard to case, digit runs by their value.
    return PackageFolders::inBrowserOrder(std::move(kept),
                                          [](const Pack& pack) { return utf8Of(pack.name); });
}

// Resolves the choice without rewriting it, so a pack that is missing now is used again once it is
// back. The Mac pack becomes Chiptune where it isn't available, and an unknown id becomes the
// default. An id that isn't built in causes the packs folder to be read on each call.
std::string SoundBoard::currentPack() {
    const std::string pack = chosen().value_or(defaultPack);
    if (pack == SoundPacks::mac) {
        return hasMacPack ? pack : std::string(SoundPacks::chiptune);
    }
    if (isBuiltIn(pack)) {
        return pack;
    }
    const auto installed = installedPacks(packsFolder());
    if (std::ranges::any_of(installed, [&pack](const Pack& p) { return p.id == pack; })) {
        return pack;
    }
    return defaultPack;
}

void SoundBoard::choose(const std::string& pack) {
    if (hooks().choice.write) {
        hooks().choice.write(pack);
    } else {
        hooks().choiceThisRun = pack;
    }
}

// No stored list and an empty one differ: without a list each event follows its own default, while
// an empty list means every event is on.
bool SoundBoard::isOn(SoundEvent event) {
    const auto off = settings().strings(offKey);
    if (!off) {
        return !SoundEvents::startsOff(event);
    }
    return std::ranges::find(*off, raw(event)) == off->end();
}

void SoundBoard::set(SoundEvent event, bool on) {
    std::set<std::string> off;
    if (const auto stored = settings().strings(offKey)) {
        off.insert(stored->begin(), stored->end());
    } else {
        // The first change has to write down the defaults as well. From then on the stored list
        // alone decides, so storing just this event would switch on the others that start off.
        for (const auto& info : SoundEvents::table) {
            if (info.startsOff) {
                off.emplace(info.rawValue);
            }
        }
    }
    if (on) {
        off.erase(std::string(raw(event)));
    } else {
        off.emplace(raw(event));
    }
    settings().set(offKey, std::vector<std::string>(off.begin(), off.end()));
}

double SoundBoard::volume() {
    return settings().number(volumeKey).value_or(1.0);
}

// Keeps the stored volume within 0 to 1: -0.5 becomes 0, 0.3 stays and 2.5 becomes 1.
void SoundBoard::setVolume(double volume) {
    // A value that is not a number stores the top of the range, as a comparison with it would.
    settings().set(volumeKey, volume <= 0 ? 0.0 : !(volume <= 1) ? 1.0 : volume);
}

void SoundBoard::play(SoundEvent event) {
    if (!enabled || !isOn(event)) {
        return;
    }
    if (ClientPlatform* platform = Platform::current()) {
        platform->play(event, currentPack());
    }
}

// Ignores both `enabled` and the event's switch, so a sound can be heard while it is turned off. A
// given pack id is passed on as it is, without currentPack's replacements.
void SoundBoard::preview(SoundEvent event, const std::optional<std::string>& pack) {
    if (ClientPlatform* platform = Platform::current()) {
        platform->play(event, pack.value_or(currentPack()));
    }
}

std::optional<fs::path> SoundBoard::file(SoundEvent event, const Pack& pack) {
    if (!pack.folder) {
        return std::nullopt;
    }
    if (auto found = fileFor(event, pack)) {
        return found;
    }
    // Tried only after every way of finding the event's own file has failed, and one step deep:
    // the fallback event's own fallback isn't followed.
    if (const auto fallback = SoundEvents::fallback(event)) {
        return fileFor(*fallback, pack);
    }
    return std::nullopt;
}

// Moves a choice stored under the old key to the present one. Both chosen() and choose() go
// through the choice hook, so it must be set first; otherwise the choice lands in this run's
// memory, where a read hook set later hides it.
void SoundBoard::adoptLegacyChoice() {
    const auto old = settings().string(legacyPackKey);
    if (!old) {
        return;
    }
    // Removed before the checks below, so the old value is considered once, whether or not it is
    // carried over.
    settings().remove(legacyPackKey);
    // A choice already made wins over the old one, and an old "Mac" is dropped without choosing
    // anything.
    if (chosen() || *old == "Mac") {
        return;
    }
    choose(*old == "Chiptune" ? std::string(SoundPacks::chiptune) : SoundPacks::id(*old));
}

void SoundBoard::clearSoundCache() {
    if (hooks().clearCache) {
        hooks().clearCache();
    }
}

void SoundBoard::adopt(const Pack& installed) {
    choose(installed.id);
    if (hooks().locker.installed) {
        hooks().locker.installed(lockerKind, installed.id);
    }
}

// removeFolder is an argument, so it finishes before didRemove starts. The first touches only the
// disk and the second only the locker hook, which lets a caller run them separately.
void SoundBoard::remove(const Pack& pack) {
    didRemove(pack, removeFolder(pack));
}

bool SoundBoard::removeFolder(const Pack& pack) {
    if (!pack.folder) {
        return false;
    }
    // Has to be read before the deletion, because the original package lies inside the folder. The
    // result says whether that package was there, not whether the deletion succeeded.
    const bool keptPackage = original(pack).has_value();
    std::error_code ignored;
    fs::remove_all(*pack.folder, ignored);
    return keptPackage;
}

void SoundBoard::didRemove(const Pack& pack, bool keptPackage) {
    // The locker hears only of packs whose original package was kept, so removing a folder without
    // one goes unreported.
    if (keptPackage && hooks().locker.removed) {
        hooks().locker.removed(lockerKind, pack.id);
    }
}

std::optional<Bytes> SoundBoard::original(const Pack& pack) {
    return pack.folder ? PackageFolders::readIfAny(*pack.folder / originalName) : std::nullopt;
}

} // namespace velmorin
