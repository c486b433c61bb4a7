#pragma once
// Skin packages (".velskin" zip files holding "skin.json", the pictures and fonts it names, an
// optional preview and an optional sound pack under "sounds/"): the checks of a manifest and the
// unpacking of a package. Everything here is pure.
#include "protocol/packages/bytes.hpp"
#include "protocol/packages/package_problem.hpp"
#include "protocol/packages/skins/skin_manifest.hpp"
#include "protocol/packages/sounds/sound_packs.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct Skins {
    Skins() = delete;

    using Problem = PackageProblem<Skins>;
    using Surface = SkinSurfaceKind;

    static constexpr int64_t maxSkinBytes = 8'000'000;
    static constexpr int64_t maxFileBytes = 2'000'000;
    static constexpr int64_t maxEntries = 128;
    static constexpr std::string_view manifestName = "skin.json";
    static constexpr std::string_view previewName = "preview.png";
    static constexpr std::string_view fileExtension = "velskin";
    static constexpr int64_t format = 1; // the newest skin format this version reads
    static constexpr std::array<std::string_view, 4> imageExtensions{"png", "gif", "jpg", "jpeg"};
    static constexpr std::array<std::string_view, 2> fontExtensions{"ttf", "otf"};

    enum class ImageFormat { png, gif, jpeg };

    struct ImageInfo {
        ImageFormat format;
        int64_t width;
        int64_t height;
    };

    struct Unpacked {
        SkinManifest manifest;
        // The pictures and fonts the manifest names, plus "preview.png" when accepted, keyed by their
        // path below the skin's root. Every key passed the package path rule (images/ or fonts/ and a
        // plain file name) or is "preview.png", so it is safe to use below a destination folder.
        std::map<std::string, Bytes> files;
        std::optional<SoundPacks::Unpacked> sounds;
    };

    struct ImageUse {
        std::string path;
        int64_t maxSide;
        std::string what;
    };
    struct FontUse {
        std::string path;
        std::string what;
    };

    // Checks; each returns the first problem as a sentence, or nothing.
    static std::optional<std::string> formatProblem(std::optional<int64_t> format);
    static std::optional<Sentence> problem(const SkinManifest& manifest);
    // The clause for one surface, starting with a lower-case word.
    static std::optional<std::string> problem(const SkinSurface& surface, double minimum);
    static bool isPath(std::string_view path, std::string_view folder,
                       std::span<const std::string_view> extensions);

    // Unpacking. Throws Skins::Problem.
    static Unpacked unpack(ByteView package);
    static std::optional<ImageInfo> imageInfo(ByteView data);
    static bool isFont(ByteView data);
    static std::vector<ImageUse> images(const SkinManifest& manifest);
    static std::vector<FontUse> fonts(const SkinManifest& manifest);
};

template <> struct WordSet<Skins::ImageFormat> {
    static constexpr std::array words{
        std::pair{Skins::ImageFormat::png, std::string_view{"png"}},
        std::pair{Skins::ImageFormat::gif, std::string_view{"gif"}},
        std::pair{Skins::ImageFormat::jpeg, std::string_view{"jpeg"}},
    };
};

} // namespace velmorin
