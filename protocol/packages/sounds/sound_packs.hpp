#pragma once
// Sound packs (".velsounds" zip files holding "pack.json" and the sounds it names): the rules for
// their files, the check of their manifest and their unpacking. Everything here is pure.
#include "protocol/packages/bytes.hpp"
#include "protocol/packages/package_problem.hpp"
#include "protocol/packages/sounds/sound_pack_manifest.hpp"
#include "protocol/packages/zip/zip.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct SoundPacks {
    SoundPacks() = delete;

    using Problem = PackageProblem<SoundPacks>;

    static constexpr std::string_view mac = "mac";
    static constexpr std::string_view chiptune = "chiptune";
    static constexpr std::string_view soft = "soft";
    static constexpr std::array<std::string_view, 3> builtIn{mac, chiptune, soft};
    static constexpr std::string_view manifestName = "pack.json";
    static constexpr std::string_view fileExtension = "velsounds";
    static constexpr int64_t maxPackBytes = 5'000'000;
    static constexpr int64_t maxSoundBytes = 2'000'000;
    static constexpr double maxSeconds = 10;

    enum class Format { wav, mp3, m4a };

    struct Unpacked {
        SoundPackManifest manifest;
        // Every file an event names, keyed by the file name as pack.json gives it. The keys are
        // plain file names (no folders), safe to use as names inside one folder.
        std::map<std::string, Bytes> files;
    };

    static bool isFileName(std::string_view name);
    static std::string id(std::string_view forFolder);
    static std::optional<Format> format(ByteView data);
    static std::optional<Sentence> problem(const SoundPackManifest& manifest);
    // "pack.json" as an installed pack keeps it, and read back: nothing when it is not a manifest.
    static std::string manifestText(const SoundPackManifest& manifest);
    static std::optional<SoundPackManifest> readManifest(ByteView data);

    // Throws SoundPacks::Problem.
    static Unpacked unpack(const std::vector<Zip::File>& entries);
    static Unpacked unpack(ByteView packFile);
};

template <> struct WordSet<SoundPacks::Format> {
    static constexpr std::array words{
        std::pair{SoundPacks::Format::wav, std::string_view{"wav"}},
        std::pair{SoundPacks::Format::mp3, std::string_view{"mp3"}},
        std::pair{SoundPacks::Format::m4a, std::string_view{"m4a"}},
    };
};

} // namespace velmorin
