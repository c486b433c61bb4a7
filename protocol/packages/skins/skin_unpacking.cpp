/*
 * Turns a package's bytes into a checked skin: the manifest, the files it names, an optional
 * preview and optional sounds. Skins::unpack reads the zip, drops ignored entries, finds
 * skin.json, decodes and checks it, then collects the files listed by images() and fonts(). That
 * order matters, because the lookups rely on paths the manifest check has passed. Problems found
 * on the way are thrown as Skins::Problem through failSkin, while the JSON helpers return nothing
 * on bad input.
 */
#include "protocol/packages/package_rules.hpp"
#include "protocol/packages/skins/skin_manifest_text.hpp"
#include "protocol/packages/skins/skins.hpp"
#include "protocol/packages/zip/zip.hpp"
#include "protocol/records/coding/json_coding.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// Shared by readSkinManifest and unpack, so both refuse the same sizes.
constexpr std::size_t maxManifestBytes = 65'536;

// The noreturn lets code after a failed test use the value, and lets usedFile end its failing
// branches without a return.
[[noreturn]] void failSkin(Sentence sentence) {
    throw Skins::Problem(std::move(sentence));
}

// Only the format, so a skin for a newer version gets the update sentence even when the rest of its
// manifest would not decode.
struct FormatOnly {
    std::optional<int64_t> format;
    static constexpr auto fields() { return Fields{field("format", &FormatOnly::format)}; }
};

// Bad JSON and JSON that doesn't fit T both give nothing; other exceptions pass through.
template <class T> std::optional<T> decodeJson(const Bytes& data) {
    try {
        return decodeRecord<T>(nlohmann::json::parse(data.begin(), data.end()));
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

std::string skinManifestText(const SkinManifest& manifest) {
    return encodeRecord(manifest).dump();
}

std::optional<SkinManifest> readSkinManifest(ByteView data) {
    if (data.size() > maxManifestBytes) {
        return std::nullopt;
    }
    return decodeJson<SkinManifest>(Bytes(data.begin(), data.end()));
}

// Lists the pictures with the largest side allowed and the words used in error sentences. A path
// used in two places appears twice, so a picture that serves as both fill and marker must also fit
// the marker's 128.
std::vector<Skins::ImageUse> Skins::images(const SkinManifest& manifest) {
    std::vector<ImageUse> uses;
    for (const Surface kind : allWords<Surface>()) {
        const auto surface = manifest.surface(kind);
        if (!surface) {
            continue;
        }
        const std::string raw(wordOf(kind));
        // The type is tested because a path left over in another kind of fill was not checked and
        // needs no file.
        if (surface->fill && surface->fill->type == "image" && surface->fill->image) {
            uses.push_back({*surface->fill->image, 2048, raw + "'s fill"});
        }
        if (surface->border && surface->border->type == "image" && surface->border->image) {
            uses.push_back({*surface->border->image, 2048, raw + "'s border"});
        }
    }
    if (manifest.marker) {
        uses.push_back({manifest.marker->image, 128, "the marker"});
    }
    if (manifest.cursors) {
        if (manifest.cursors->arrow) {
            uses.push_back({manifest.cursors->arrow->image, 128, "the arrow cursor"});
        }
        if (manifest.cursors->pointer) {
            uses.push_back({manifest.cursors->pointer->image, 128, "the pointer cursor"});
        }
    }
    if (manifest.statusIcons) {
        for (const auto& [name, path] : manifest.statusIcons->all()) {
            if (path) {
                uses.push_back({*path, 64, "the " + std::string(name) + " icon"});
            }
        }
    }
    return uses;
}

std::vector<Skins::FontUse> Skins::fonts(const SkinManifest& manifest) {
    std::vector<FontUse> uses;
    if (manifest.fonts) {
        for (const auto& [name, font] :
             {std::pair{"ui", &manifest.fonts->ui}, std::pair{"title", &manifest.fonts->title},
              std::pair{"log", &manifest.fonts->log}}) {
            if (*font) {
                uses.push_back({(*font)->file, "the " + std::string(name) + " font"});
            }
        }
    }
    return uses;
}

Skins::Unpacked Skins::unpack(ByteView package) {
    // Checked before the archive is read, so an oversized package costs no unpacking.
    if (static_cast<int64_t>(package.size()) > maxSkinBytes) {
        failSkin(Sentence::words("A skin is at most " + packages::wholeMillions(maxSkinBytes) + " MB."));
    }
    std::vector<Zip::File> entries;
    try {
        entries = Zip::files(package, maxEntries, maxSkinBytes);
    } catch (const Zip::Problem& problem) {
        failSkin(problem.sentence());
    }
    // This must come before the search: a manifest under "__MACOSX/" can't be picked, and the
    // pointers taken into `entries` below stay valid only while the vector is unchanged.
    std::erase_if(entries, [](const Zip::File& e) { return packages::isIgnoredEntry(e.name); });

    // The shallowest manifest wins; of equally shallow ones, the first.
    const Zip::File* manifestEntry = nullptr;
    std::size_t depth = 0;
    for (const Zip::File& entry : entries) {
        if (!packages::isManifestEntry(entry.name, manifestName)) {
            continue;
        }
        const std::size_t components = packages::pathComponents(entry.name).size();
        if (!manifestEntry || components < depth) {
            manifestEntry = &entry;
            depth = components;
        }
    }
    if (!manifestEntry) {
        failSkin("There's no skin.json in it.");
    }
    // The folder that holds the manifest, with its "/": "cool/skin.json" gives "cool/", and a
    // manifest at the top gives an empty root.
    const std::string root = manifestEntry->name.substr(0, manifestEntry->name.size() - manifestName.size());
    // One folder is allowed. "a/b/skin.json" has a root of two components and is refused.
    if (!root.empty() && packages::pathComponents(root).size() != 1) {
        failSkin("skin.json is too deep in folders.");
    }

    const Bytes& manifestBytes = manifestEntry->data;
    // If this first pass can't decode the format, it says nothing and the full decode below
    // decides.
    if (manifestBytes.size() <= maxManifestBytes) {
        if (const auto formatOnly = decodeJson<FormatOnly>(manifestBytes)) {
            if (auto sentence = formatProblem(formatOnly->format)) {
                failSkin(Sentence::words(*sentence));
            }
        }
    }
    const auto manifest =
        manifestBytes.size() <= maxManifestBytes ? decodeJson<SkinManifest>(manifestBytes) : std::nullopt;
    if (!manifest) {
        failSkin("skin.json isn't readable. It needs an id and a name.");
    }
    if (auto sentence = problem(*manifest)) {
        failSkin(std::move(*sentence));
    }

    // Maps paths relative to the root to data still owned by `entries`. With the root "cool/",
    // "cool/images/a.png" becomes "images/a.png" and files outside "cool/" are left out. If a name
    // occurs twice, the later entry wins.
    std::map<std::string, const Bytes*> rootFiles;
    for (const Zip::File& entry : entries) {
        if (entry.name.starts_with(root)) {
            rootFiles[entry.name.substr(root.size())] = &entry.data;
        }
    }

    Unpacked unpacked{*manifest, {}, std::nullopt};
    // Every path looked up below passed the package path rule in the manifest check, so only plain
    // names inside images/ and fonts/ reach `files`.
    const auto usedFile = [&](const std::string& path, const std::string& what) -> const Bytes& {
        const auto found = rootFiles.find(path);
        if (found == rootFiles.end()) {
            failSkin("skin.json names " + packages::quoted(path) + " for " + Sentence::words(what) +
                     ", but it isn't in the skin.");
        }
        if (static_cast<int64_t>(found->second->size()) > maxFileBytes) {
            failSkin(packages::quoted(path) + " is too big (at most " +
                     Sentence::words(packages::wholeMillions(maxFileBytes)) + " MB a file).");
        }
        // A reference into `entries`; the bytes are copied when they are stored in `files`.
        return *found->second;
    };
    for (const ImageUse& use : images(*manifest)) {
        const Bytes& data = usedFile(use.path, use.what);
        // The format comes from the bytes, not the extension, so PNG data named .jpg is accepted.
        const auto info = imageInfo(data);
        if (!info) {
            failSkin(packages::quoted(use.path) + " isn't a PNG, GIF, or JPEG image.");
        }
        // Both sides must fit: a marker of 200×40 is refused because 200 exceeds 128.
        if (info->width <= 0 || info->height <= 0 || info->width > use.maxSide ||
            info->height > use.maxSide) {
            const std::string side = std::to_string(use.maxSide);
            failSkin(packages::quoted(use.path) +
                     Sentence::words(" is " + std::to_string(info->width) + "\u00D7" +
                                     std::to_string(info->height) + "; " + use.what + " is at most " + side +
                                     "\u00D7" + side + "."));
        }
        unpacked.files[use.path] = data;
    }
    for (const FontUse& use : fonts(*manifest)) {
        const Bytes& data = usedFile(use.path, use.what);
        if (!isFont(data)) {
            failSkin(packages::quoted(use.path) + " isn't a TrueType or OpenType font.");
        }
        unpacked.files[use.path] = data;
    }
    // The manifest doesn't name the preview, so one that is missing, not a PNG or too large is
    // left out instead of failing the skin.
    if (const auto preview = rootFiles.find(std::string(previewName)); preview != rootFiles.end()) {
        const Bytes& data = *preview->second;
        const auto info = imageInfo(data);
        if (info && info->format == ImageFormat::png && info->width <= 1024 && info->height <= 1024 &&
            static_cast<int64_t>(data.size()) <= maxFileBytes) {
            unpacked.files[std::string(previewName)] = data;
        }
    }

    std::vector<Zip::File> sounds;
    for (const auto& [name, data] : rootFiles) {
        if (name.starts_with("sounds/")) {
            // 7 is the length of "sounds/", so "sounds/ding.wav" is passed on as "ding.wav".
            sounds.push_back({name.substr(7), *data});
        }
    }
    // rootFiles is a sorted map, so the sounds are already in ascending name order.
    if (!sounds.empty()) {
        // Unlike the preview, a problem in the sounds refuses the whole skin. Without sound files,
        // `sounds` stays absent.
        try {
            unpacked.sounds = SoundPacks::unpack(sounds);
        } catch (const SoundPacks::Problem& problem) {
            failSkin("Its sounds: " + problem.sentence());
        }
    }
    return unpacked;
}

} // namespace velmorin
