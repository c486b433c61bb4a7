// Installing, listing, loading and removing skins. An install gathers the files in a hidden folder and
// moves it in place of older copies of the same skin, which are kept until the move has succeeded.
#include "clientkit/appearance/skin_store.hpp"

#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/appearance/loaded_skin.hpp"
#include "clientkit/appearance/package_folder.hpp"
#include "clientkit/platform/file_names.hpp"
#include "protocol/packages/skins/skin_manifest_text.hpp"
#include "protocol/packages/skins/skins.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <QStandardPaths>

#include <set>

namespace velmorin {
namespace fs = std::filesystem;
namespace {

// Holds the one locker that adopt and didRemove share. It is built on first use and its hooks may
// be unset, so both callers test a hook before calling it.
SkinStore::Locker& lockerHooks() {
    static SkinStore::Locker locker;
    return locker;
}

// A stored manifest that still passes the checks, which keeps every path it names inside the folder.
std::optional<SkinManifest> validManifest(const fs::path& skinFolder) {
    const auto bytes = PackageFolders::readIfAny(skinFolder / Skins::manifestName);
    if (!bytes) {
        return std::nullopt;
    }
    auto manifest = readSkinManifest(*bytes);
    // Parsing alone isn't enough: a manifest that reads well but breaks a rule counts as none, so
    // installed and load pass its folder over.
    if (!manifest || Skins::problem(*manifest)) {
        return std::nullopt;
    }
    return manifest;
}

} // namespace

std::optional<fs::path> SkinStore::Installed::preview() const {
    const fs::path file = folder / Skins::previewName;
    std::error_code error;
    // The error code form keeps a failed lookup from throwing; a folder without the picture simply
    // has no preview.
    return fs::is_regular_file(file, error) ? std::optional(file) : std::nullopt;
}

void SkinStore::useLocker(Locker locker) {
    lockerHooks() = std::move(locker);
}

fs::path SkinStore::folder() {
    if (folderOverride) {
        return *folderOverride;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return fs::path(data.toStdString()) / "Velmorin" / "Skins";
}

std::vector<SkinStore::Installed> SkinStore::installed(const fs::path& in) {
    std::set<std::string> seen;
    std::vector<Installed> kept;
    for (const fs::path& path : PackageFolders::subfolders(in)) {
        const auto manifest = validManifest(path);
        // The manifest is tested before the id is recorded, so a broken folder can't claim an id
        // and hide a valid copy that comes later.
        if (manifest && seen.insert(manifest->id).second) {
            kept.push_back(
                {.id = manifest->id, .name = manifest->name, .author = manifest->author, .folder = path});
        }
    }
    return PackageFolders::inBrowserOrder(std::move(kept),
                                          [](const Installed& skin) { return utf8Of(skin.name); });
}

std::shared_ptr<LoadedSkin> SkinStore::load(const std::string& id, const fs::path& from) {
    for (const Installed& skin : installed(from)) {
        if (skin.id == id) {
            // Read again because Installed carries no manifest. The folder may have changed since
            // it was listed, and then the result is null, as for an unknown id.
            auto manifest = validManifest(skin.folder);
            return manifest ? std::make_shared<LoadedSkin>(*std::move(manifest), skin.folder) : nullptr;
        }
    }
    return nullptr;
}

SkinStore::Installation SkinStore::install(ByteView package, const fs::path& into, const fs::path& soundsInto,
                                           const SoundBoard::Check& check) {
    // Unpacked before anything is written, so a package that is refused here leaves both folders
    // as they were.
    const Skins::Unpacked unpacked = Skins::unpack(package);
    std::optional<std::string> soundPack;
    if (unpacked.sounds) {
        soundPack = SoundBoard::install(*unpacked.sounds, std::nullopt, soundsInto, check).id;
    }
    fs::create_directories(into);
    // Staged inside the skins folder itself, so the finished skin only has to move within it. The
    // object must live until replace has run, as its path is the source of that move.
    const PackageFolders::Staging staging(into);
    for (const auto& [path, bytes] : unpacked.files) {
        PackageFolders::write(staging.path() / path, bytes);
    }
    // The manifest is written anew from its parsed form rather than copied; the package's own
    // bytes go beside it for original to return.
    PackageFolders::write(staging.path() / Skins::manifestName, bytesOf(skinManifestText(unpacked.manifest)));
    PackageFolders::write(staging.path() / originalName, package);
    const std::string& id = unpacked.manifest.id;
    std::vector<fs::path> older;
    for (const Installed& skin : installed(into)) {
        // Matched by the id in the manifest, since an older copy may lie in a folder of another
        // name.
        if (skin.id == id) {
            older.push_back(skin.folder);
        }
    }
    // The folder named by the id goes too, also when its "skin.json" is broken and it isn't listed.
    const fs::path target = into / FileNames::entry(id);
    PackageFolders::replace(staging.path(), target, older);
    return {.skin = {.id = id,
                     .name = unpacked.manifest.name,
                     .author = unpacked.manifest.author,
                     .folder = target},
            .soundPack = soundPack};
}

SkinStore::Installation SkinStore::installFile(const fs::path& from, const fs::path& into,
                                               const fs::path& soundsInto) {
    std::error_code sizeError;
    const auto size = fs::file_size(from, sizeError);
    // Checked before reading, so an oversized file is never loaded into memory. When the size
    // can't be found out, the file goes on to the read below.
    if (!sizeError && size > static_cast<std::uintmax_t>(Skins::maxSkinBytes)) {
        throw Skins::Problem(
            Sentence::words("A skin is at most " + std::to_string(Skins::maxSkinBytes / 1'000'000) + " MB."));
    }
    const Bytes bytes = PackageFolders::read(from);
    return install(bytes, into, soundsInto, SoundBoard::checkSound);
}

void SkinStore::adopt(const Installation& installation) {
    AppearanceStore& store = AppearanceStore::shared();
    // Skin and sound pack change in one update. A skin without sounds leaves the member's present
    // sound pack chosen.
    store.update([&installation](Appearance& appearance) {
        appearance.skin = installation.skin.id;
        if (installation.soundPack) {
            appearance.soundPack = installation.soundPack;
        }
    });
    // Also when the choice didn't change, so a reinstalled skin in use shows its new files.
    store.reloadSkin();
    if (lockerHooks().installed) {
        lockerHooks().installed(lockerKind, installation.skin.id);
    }
}

SkinStore::Installed SkinStore::install(const fs::path& from) {
    // When this throws, adopt isn't reached and the member's choice stays as it was.
    Installation installation = installFile(from, folder(), SoundBoard::packsFolder());
    adopt(installation);
    return installation.skin;
}

void SkinStore::removeFolder(const Installed& skin) {
    std::error_code ignored;
    // With the error code a failure doesn't throw, so remove still goes on to didRemove.
    fs::remove_all(skin.folder, ignored);
}

void SkinStore::didRemove(const Installed& skin) {
    AppearanceStore::shared().reloadSkin();
    if (lockerHooks().removed) {
        lockerHooks().removed(lockerKind, skin.id);
    }
}

void SkinStore::remove(const Installed& skin) {
    // The folder goes first, because didRemove reloads the skin and must find the disk as it is
    // after the removal.
    removeFolder(skin);
    didRemove(skin);
}

std::optional<Bytes> SkinStore::original(const Installed& skin) {
    return PackageFolders::readIfAny(skin.folder / originalName);
}

} // namespace velmorin
