/*
 * Turns a zipped sound pack, or entries already unzipped, into a checked manifest and the bytes of
 * the sounds it names. The byte overload of unpack bounds and opens the zip, then hands the
 * entries to the other overload, which finds pack.json, checks it, and looks up each named sound
 * and tests its size and leading bytes. The first failure ends the work with a
 * SoundPacks::Problem, so no partly filled result comes back. Outside unpacking, the same manifest
 * check and decoder report through their return values instead.
 */
#include "protocol/packages/sounds/sound_packs.hpp"

#include "protocol/packages/package_rules.hpp"
#include "protocol/records/appearance/appearance.hpp"
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <cmath>

namespace velmorin {
namespace {

constexpr std::size_t maxSoundManifestBytes = 65'536;

[[noreturn]] void failSoundPack(Sentence sentence) {
    throw SoundPacks::Problem(std::move(sentence));
}

// The length test comes first, so data too short to hold the text at that offset gives false
// instead of a read past its end.
bool startsWith(ByteView data, std::string_view text, std::size_t at = 0) {
    return data.size() >= at + text.size() &&
           std::equal(text.begin(), text.end(), data.begin() + at,
                      [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
}

std::optional<SoundPackManifest> decodeManifest(ByteView data) {
    // Size is tested before parsing; an oversized manifest gives the same empty result as
    // malformed JSON.
    if (data.size() > maxSoundManifestBytes) {
        return std::nullopt;
    }
    try {
        return decodeRecord<SoundPackManifest>(nlohmann::json::parse(data.begin(), data.end()));
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

std::map<SoundEvent, std::string> SoundPackManifest::files() const {
    std::map<SoundEvent, std::string> files;
    for (const auto& [key, file] : sounds) {
        // Keys that are no event's word are skipped, so a pack with some unknown events still
        // works through the known ones.
        if (const auto event = fromWord<SoundEvent>(key)) {
            files.emplace(*event, file);
        }
    }
    return files;
}

bool SoundPacks::isFileName(std::string_view name) {
    static constexpr std::array<std::string_view, 4> extensions{"wav", "mp3", "m4a", "aac"};
    return packages::isPlainFileName(name, extensions);
}

// Each run of other characters becomes one dash, then dashes at the ends go: " My  Pack! " becomes
// "-my-pack-", then "my-pack".
std::string SoundPacks::id(std::string_view forFolder) {
    std::string id;
    for (const char32_t scalar : unicode::scalars(unicode::lowercased(forFolder))) {
        if ((scalar >= 'a' && scalar <= 'z') || (scalar >= '0' && scalar <= '9')) {
            id.push_back(static_cast<char>(scalar));
        } else if (!id.ends_with('-')) {
            id.push_back('-');
        }
    }
    const std::size_t first = id.find_first_not_of('-');
    id = first == std::string::npos ? std::string{} : id.substr(first, id.find_last_not_of('-') - first + 1);
    // Only ASCII is left by now, so the cut can't split a character.
    id.resize(std::min<std::size_t>(id.size(), 32));
    // A name with no a-z or 0-9, such as "***", is empty by this point.
    return id.empty() ? "pack" : id;
}

std::optional<SoundPacks::Format> SoundPacks::format(ByteView data) {
    // Twelve bytes reach the furthest mark tested, "WAVE" at offset 8.
    data = data.first(std::min<std::size_t>(data.size(), 12));
    if (data.size() < 4) {
        return std::nullopt;
    }
    if (data.size() >= 12 && startsWith(data, "RIFF") && startsWith(data, "WAVE", 8)) {
        return Format::wav;
    }
    // An MP4 file opens with a four-byte box size, so its "ftyp" mark sits at offset 4.
    if (data.size() >= 8 && startsWith(data, "ftyp", 4)) {
        return Format::m4a;
    }
    // A frame sync is eleven set bits: 0xFF, then the top three bits of the next byte. FF FB
    // passes, while FF D8, a JPEG's start, does not.
    if (data[0] == 0xFF) {
        // An MPEG audio frame sync; AAC in ADTS framing is read by the same players.
        return data[1] >= 0xE0 ? std::optional(Format::mp3) : std::nullopt;
    }
    if (startsWith(data, "ID3")) {
        return Format::mp3;
    }
    return std::nullopt;
}

std::string SoundPacks::manifestText(const SoundPackManifest& manifest) {
    return encodeRecord(manifest).dump();
}

std::optional<SoundPackManifest> SoundPacks::readManifest(ByteView data) {
    return decodeManifest(data);
}

namespace {

// The pack's first problem, its own names as pieces.
std::optional<Sentence> manifestProblem(const SoundPackManifest& manifest) {
    if (!Appearance::isID(manifest.id)) {
        return "The pack's id is lowercase letters, digits, and dashes, up to 32.";
    }
    if (std::find(SoundPacks::builtIn.begin(), SoundPacks::builtIn.end(), manifest.id) !=
        SoundPacks::builtIn.end()) {
        return "The id " + packages::quoted(manifest.id) + " is a built-in pack's.";
    }
    if (auto sentence =
            packages::identityTextProblem("The pack's", manifest.name, manifest.author, manifest.version)) {
        return Sentence::words(*sentence);
    }
    if (manifest.volume &&
        !(std::isfinite(*manifest.volume) && *manifest.volume >= 0 && *manifest.volume <= 1)) {
        return "The pack's volume is from 0 to 1.";
    }
    // Counts every key, including those that match no event.
    if (manifest.sounds.size() > 32) {
        return "The pack names too many sounds.";
    }
    for (const auto& [key, file] : manifest.sounds) {
        if (key.size() > 32 || !SoundPacks::isFileName(file)) {
            return packages::quoted(key) + " names a file Velmorin won't use. Sounds are .wav, .mp3, or .m4a "
                                           "files in the pack, by plain names.";
        }
    }
    // Reached with an empty sounds map, or with one whose keys all fail to match an event exactly.
    if (manifest.files().empty()) {
        return "The pack has no sounds Velmorin knows. Name them doorOpen, imReceived, and so on.";
    }
    return std::nullopt;
}

} // namespace

std::optional<Sentence> SoundPacks::problem(const SoundPackManifest& manifest) {
    return manifestProblem(manifest);
}

SoundPacks::Unpacked SoundPacks::unpack(const std::vector<Zip::File>& entries) {
    std::vector<const Zip::File*> kept;
    int64_t total = 0;
    for (const Zip::File& entry : entries) {
        if (!packages::isIgnoredEntry(entry.name)) {
            kept.push_back(&entry);
            // Only kept entries count toward the limit, so ignored ones can't push a pack over it.
            total += static_cast<int64_t>(entry.data.size());
        }
    }
    if (total > maxPackBytes) {
        failSoundPack(
            Sentence::words("A sound pack is at most " + packages::wholeMillions(maxPackBytes) + " MB."));
    }
    if (kept.empty()) {
        failSoundPack("There's no pack.json in it.");
    }
    // A skin carries its sounds in a folder of its own; a package with a skin.json is a skin.
    if (std::any_of(kept.begin(), kept.end(),
                    [](const Zip::File* e) { return packages::isManifestEntry(e->name, "skin.json"); })) {
        // Decided before pack.json is looked for, so a skin gets this message whether or not it
        // carries sounds.
        failSoundPack("That's a skin. Install it as a skin.");
    }
    const auto manifestEntry = std::find_if(kept.begin(), kept.end(), [](const Zip::File* e) {
        return packages::isManifestEntry(e->name, manifestName);
    });
    if (manifestEntry == kept.end()) {
        failSoundPack("There's no pack.json in it.");
    }
    const std::string& manifestPath = (*manifestEntry)->name;
    // Keeps the trailing slash: "Loud/pack.json" gives "Loud/", and a pack.json at the root gives
    // an empty folder, which every entry name starts with.
    const std::string folder = manifestPath.substr(0, manifestPath.size() - manifestName.size());
    if (!folder.empty() && packages::pathComponents(folder).size() != 1) {
        failSoundPack("pack.json is too deep in folders.");
    }
    const auto manifest = decodeManifest((*manifestEntry)->data);
    if (!manifest) {
        failSoundPack("pack.json isn't readable. It needs an id, a name, and sounds.");
    }
    if (auto sentence = manifestProblem(*manifest)) {
        failSoundPack(std::move(*sentence));
    }

    // Points into the caller's entries, so bytes are copied only for sounds that pass the checks
    // below.
    std::map<std::string, const Bytes*> table;
    for (const Zip::File* entry : kept) {
        if (entry->name.starts_with(folder)) {
            // Keys lose the folder, so "Loud/ding.wav" is found as "ding.wav", the way pack.json
            // names it. If a name occurs twice, the later entry wins.
            table[entry->name.substr(folder.size())] = &entry->data;
        }
    }
    // Events in ascending order of their raw values, so the first problem reported is stable.
    std::map<std::string_view, std::string> byRawValue;
    for (const auto& [event, file] : manifest->files()) {
        byRawValue.emplace(wordOf(event), file);
    }
    Unpacked unpacked{*manifest, {}};
    for (const auto& [event, file] : byRawValue) {
        const auto found = table.find(file);
        if (found == table.end()) {
            failSoundPack("pack.json names " + packages::quoted(file) + " for " + Sentence::words(event) +
                          ", but it isn't in the pack.");
        }
        const Bytes& data = *found->second;
        if (static_cast<int64_t>(data.size()) > maxSoundBytes) {
            failSoundPack(packages::quoted(file) + " is too big (at most " +
                          Sentence::words(packages::wholeMillions(maxSoundBytes)) + " MB a sound).");
        }
        if (!format(data)) {
            failSoundPack(packages::quoted(file) + " isn't a WAV, MP3, or M4A sound.");
        }
        // Two events may name the same file; the second emplace then changes nothing and the bytes
        // are held once.
        unpacked.files.emplace(file, data);
    }
    return unpacked;
}

SoundPacks::Unpacked SoundPacks::unpack(ByteView packFile) {
    // Bounds the zipped size before any unzipping; the other overload bounds the unzipped total,
    // which also covers callers that pass entries directly.
    if (static_cast<int64_t>(packFile.size()) > maxPackBytes) {
        failSoundPack(
            Sentence::words("A sound pack is at most " + packages::wholeMillions(maxPackBytes) + " MB."));
    }
    std::vector<Zip::File> entries;
    try {
        entries = Zip::files(packFile, 64, maxPackBytes);
    } catch (const Zip::Problem& problem) {
        // Rethrown as this type's own problem, so callers handle a bad zip and a bad pack alike.
        failSoundPack(problem.sentence());
    }
    return unpack(entries);
}

} // namespace velmorin
