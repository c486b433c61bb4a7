// Installing sound packs: check every sound, gather the files in a hidden folder, then move it into
// place under the pack's id, so a half-written pack is never listed.
#include "clientkit/sounds/sound_board.hpp"
#include "clientkit/sounds/sound_duration.hpp"

#include <QUuid>

#include <fstream>
#include <iterator>

namespace velmorin {
namespace fs = std::filesystem;
namespace {

constexpr const char* cannotPlay = "Velmorin can't play it.";
// A sound may run this far past the limit: encoders round their lengths.
constexpr double lengthTolerance = 0.05;

void writeFile(const fs::path& path, ByteView bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw fs::filesystem_error("Couldn't write the file", path, std::make_error_code(std::errc::io_error));
    }
}

Bytes readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw fs::filesystem_error("Couldn't read the file", path,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw fs::filesystem_error("Couldn't read the file", path, std::make_error_code(std::errc::io_error));
    }
    return bytes;
}

// Removes the temporary folder however the install ends.
struct TemporaryFolder {
    fs::path path;
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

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
        throw SoundPacks::Problem("A sound pack is at most " + std::to_string(SoundPacks::maxPackBytes / 1'000'000) +
                                  " MB.");
    }
    const Bytes bytes = readWhole(from);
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

SoundBoard::Pack SoundBoard::install(const SoundPacks::Unpacked& unpacked, const std::optional<Bytes>& original,
                                     const fs::path& into, const Check& check) {
    // The map is keyed by file name, so it is already in name order.
    for (const auto& [name, bytes] : unpacked.files) {
        if (const auto reason = check(bytes)) {
            throw SoundPacks::Problem("\u201C" + name + "\u201D: " + *reason);
        }
    }
    fs::create_directories(into);
    TemporaryFolder temporary{into / (".installing-" + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                           .toUpper()
                                                           .toStdString())};
    fs::create_directory(temporary.path);
    for (const auto& [name, bytes] : unpacked.files) {
        writeFile(temporary.path / name, bytes);
    }
    writeFile(temporary.path / SoundPacks::manifestName, bytesOf(SoundPacks::manifestText(unpacked.manifest)));
    if (original) {
        writeFile(temporary.path / originalName, *original);
    }
    const std::string& id = unpacked.manifest.id;
    const fs::path target = into / id;
    // Every older copy of this pack gives way, whatever folder it sits in.
    std::error_code ignored;
    for (const Pack& older : installedPacks(into)) {
        if (older.id == id && older.folder) {
            fs::remove_all(*older.folder, ignored);
        }
    }
    fs::remove_all(target, ignored);
    fs::rename(temporary.path, target);
    return {.id = id, .name = unpacked.manifest.name, .author = unpacked.manifest.author, .folder = target,
            .files = unpacked.manifest.files(), .volume = unpacked.manifest.volume.value_or(1.0)};
}

} // namespace velmorin
