// Installing sound packs: check every sound, gather the files in a hidden folder, then move it into
// place under the pack's id, so a half-written pack is never listed and a failed move loses no older one.
#include "clientkit/appearance/package_folder.hpp"
#include "clientkit/platform/file_names.hpp"
#include "clientkit/sounds/sound_board.hpp"
#include "clientkit/sounds/sound_duration.hpp"
#include "protocol/packages/package_rules.hpp"

namespace velmorin {
namespace fs = std::filesystem;
namespace {

constexpr const char* cannotPlay = "Velmorin can't play it.";
// A sound may run this far past the limit: encoders round their lengths.
constexpr double lengthTolerance = 0.05;

} // namespace

std::optional<std::string> SoundBoard::checkSound(ByteView sound) {
    const auto seconds = soundDuration(sound);
    if (!seconds || !(*seconds > 0)) {
        return cannotPlay;
    }
    if (*seconds > SoundPacks::maxSeconds + lengthTolerance) {
        return "It's longer than " + std::to_string(static_cast<int>(SoundPacks::maxSeconds)) + " seconds.";
    }
    return std::nullopt;
}

SoundBoard::Pack SoundBoard::installFile(const fs::path& from) {
    std::error_code sizeError;
    const auto size = fs::file_size(from, sizeError);
    if (!sizeError && size > static_cast<std::uintmax_t>(SoundPacks::maxPackBytes)) {
        throw SoundPacks::Problem(Sentence::words(
            "A sound pack is at most " + std::to_string(SoundPacks::maxPackBytes / 1'000'000) + " MB."));
    }
    const Bytes bytes = PackageFolders::read(from);
    return install(SoundPacks::unpack(bytes), bytes, packsFolder(), checkSound);
}

SoundBoard::Pack SoundBoard::install(const fs::path& from) {
    Pack pack = installFile(from);
    adopt(pack);
    return pack;
}

SoundBoard::Pack SoundBoard::install(ByteView package, const fs::path& into, const Check& check) {
    return install(SoundPacks::unpack(package), Bytes(package.begin(), package.end()), into, check);
}

SoundBoard::Pack SoundBoard::install(const SoundPacks::Unpacked& unpacked,
                                     const std::optional<Bytes>& original, const fs::path& into,
                                     const Check& check) {
    // The map is keyed by file name, so it is already in name order.
    for (const auto& [name, bytes] : unpacked.files) {
        if (const auto reason = check(bytes)) {
            throw SoundPacks::Problem(packages::quoted(name) + ": " + Sentence::words(*reason));
        }
    }
    fs::create_directories(into);
    const PackageFolders::Staging staging(into);
    for (const auto& [name, bytes] : unpacked.files) {
        PackageFolders::write(staging.path() / name, bytes);
    }
    PackageFolders::write(staging.path() / SoundPacks::manifestName,
                          bytesOf(SoundPacks::manifestText(unpacked.manifest)));
    if (original) {
        PackageFolders::write(staging.path() / originalName, *original);
    }
    const std::string& id = unpacked.manifest.id;
    const fs::path target = into / FileNames::entry(id);
    // Every older copy of this pack gives way, whatever folder it sits in, but only once the new one
    // is in place.
    std::vector<fs::path> older;
    for (const Pack& pack : installedPacks(into)) {
        if (pack.id == id && pack.folder) {
            older.push_back(*pack.folder);
        }
    }
    PackageFolders::replace(staging.path(), target, older);
    return {.id = id,
            .name = unpacked.manifest.name,
            .author = unpacked.manifest.author,
            .folder = target,
            .files = unpacked.manifest.files(),
            .volume = unpacked.manifest.volume.value_or(1.0)};
}

} // namespace velmorin
