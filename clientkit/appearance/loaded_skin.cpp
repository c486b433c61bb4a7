#include "clientkit/appearance/loaded_skin.hpp"

#include "clientkit/appearance/package_folder.hpp"
#include "protocol/packages/skins/skins.hpp"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFontDatabase>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>

namespace velmorin {
namespace fs = std::filesystem;
namespace {

constexpr int64_t maxSide = 2048;

// How Qt names a face the skin registered: its family and style, by PostScript name.
struct Face {
    QString family;
    QString style;
};

std::map<std::string, Face>& registered() {
    static std::map<std::string, Face> faces;
    return faces;
}

// The same font bytes are registered once, however often skins are loaded again.
int registeredOnce(const Bytes& bytes) {
    static std::map<QByteArray, int> ids;
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    if (const auto found = ids.find(digest); found != ids.end()) {
        return found->second;
    }
    const int id = QFontDatabase::addApplicationFontFromData(data);
    ids.emplace(digest, id);
    return id;
}

std::optional<std::string> patternString(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(value));
}

// The first face's names, as fontconfig reads them from the file.
struct FaceNames {
    std::string postScript;
    std::optional<std::string> style;
};

std::optional<FaceNames> faceNames(const fs::path& file) {
    int faces = 0;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &faces),
        &FcPatternDestroy);
    if (!pattern) {
        return std::nullopt;
    }
    auto name = patternString(pattern.get(), FC_POSTSCRIPT_NAME);
    if (!name) {
        return std::nullopt;
    }
    return FaceNames{*std::move(name), patternString(pattern.get(), FC_STYLE)};
}

// The face is chosen by its weight and slant, not its style name: a style name ("Book") holds every
// font made from it to that face, so bold or italic asked of it later would be lost.
QFont sized(const Face& face, double size) {
    QFont font(face.family);
    const bool known = !face.style.isEmpty() && QFontDatabase::styles(face.family).contains(face.style);
    font.setWeight(known ? static_cast<QFont::Weight>(QFontDatabase::weight(face.family, face.style))
                         : QFont::Normal);
    font.setItalic(known && QFontDatabase::italic(face.family, face.style));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
}

std::optional<SkinFont> entryFor(const SkinManifest& manifest, LoadedSkin::FontRole role) {
    if (!manifest.fonts) {
        return std::nullopt;
    }
    switch (role) {
    case LoadedSkin::FontRole::ui:
        return manifest.fonts->ui;
    case LoadedSkin::FontRole::title:
        return manifest.fonts->title;
    case LoadedSkin::FontRole::log:
        return manifest.fonts->log;
    }
    return std::nullopt;
}

} // namespace

LoadedSkin::LoadedSkin(SkinManifest manifest, fs::path folder)
    : manifest_(std::move(manifest)), folder_(std::move(folder)) {}

std::optional<LoadedSkin::Picture> LoadedSkin::image(const std::string& path) {
    if (const auto kept = images_.find(path); kept != images_.end()) {
        return kept->second;
    }
    const auto bytes = PackageFolders::readIfAny(folder_ / path, Skins::maxFileBytes);
    if (!bytes) {
        return std::nullopt;
    }
    const auto info = Skins::imageInfo(*bytes);
    if (!info || info->width > maxSide || info->height > maxSide) {
        return std::nullopt;
    }
    QByteArray data(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // The header was checked, but the decoder must not trust it with more than this much memory.
    reader.setAllocationLimit(static_cast<int>(maxSide * maxSide * 4 / (1024 * 1024)) + 1);
    QImage decoded = reader.read();
    if (decoded.isNull()) {
        return std::nullopt;
    }
    decoded.setDevicePixelRatio(1);
    Picture picture{decoded, QSizeF(decoded.width(), decoded.height())};
    images_.emplace(path, picture);
    return picture;
}

std::optional<std::string> LoadedSkin::fontName(const std::string& path) {
    if (const auto kept = fontNames_.find(path); kept != fontNames_.end()) {
        return kept->second;
    }
    std::optional<std::string> name;
    const fs::path file = folder_ / path;
    if (const auto bytes = PackageFolders::readIfAny(file, Skins::maxFileBytes);
        bytes && Skins::isFont(*bytes)) {
        if (const auto names = faceNames(file)) {
            // Registered for the whole process from its bytes, which the font database keeps: a skin's
            // folder goes when it is replaced or removed, and its fonts must go on drawing.
            const int id = registeredOnce(*bytes);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                registered()[names->postScript] =
                    Face{families.front(), QString::fromStdString(names->style.value_or(""))};
            }
            name = names->postScript;
        }
    }
    fontNames_.emplace(path, name);
    return name;
}

std::optional<LoadedSkin::NamedFont> LoadedSkin::fontNameAndSize(FontRole role) {
    const auto entry = entryFor(manifest_, role);
    if (!entry) {
        return std::nullopt;
    }
    auto name = fontName(entry->file);
    if (!name) {
        return std::nullopt;
    }
    return NamedFont{*std::move(name), entry->size};
}

std::optional<QFont> LoadedSkin::font(FontRole role, double size) {
    const auto named = fontNameAndSize(role);
    if (!named) {
        return std::nullopt;
    }
    return registeredFont(named->name, named->size.value_or(size));
}

std::optional<QFont> LoadedSkin::scaledFont(FontRole role, double size) {
    const auto named = fontNameAndSize(role);
    if (!named) {
        return std::nullopt;
    }
    return registeredFont(named->name, named->size ? size * *named->size / ordinarySize : size);
}

bool LoadedSkin::setsUI() {
    return fontNameAndSize(FontRole::ui).has_value();
}

std::optional<QFont> LoadedSkin::registeredFont(const std::string& postScriptName, double size) {
    const auto found = registered().find(postScriptName);
    if (found == registered().end()) {
        return std::nullopt;
    }
    return sized(found->second, size);
}

} // namespace velmorin
