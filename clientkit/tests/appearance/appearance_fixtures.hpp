/*
 * Lets a test put a skin together in memory, zip it and install it in a scratch folder. The free
 * functions produce the contents of the skin's files, zipSkin packs them, and the path it returns
 * can be handed to SkinStore. The stores and the sound board keep static state, so SkinFixture
 * points them at its own folder and settings before a test and detaches them afterwards. For that
 * reason two such tests can't run at the same time in one process.
 */
#pragma once
// Skins for the appearance tests: packages zipped by the zip tool, PNGs drawn by Qt, fonts from the
// system's own font packages, and a Gui application so fonts and pictures can be registered and read.
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/appearance/package_folder.hpp"
#include "clientkit/appearance/skin_store.hpp"
#include "clientkit/tests/sounds/sound_fixtures.hpp"
#include "protocol/packages/skins/skin_manifest_text.hpp"
#include "protocol/packages/skins/skins.hpp"
#include "protocol/records/appearance/appearance_text.hpp"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace velmorin::testing {

class GuiApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // Qt allows one application object per process, so an existing one is kept.
        if (QCoreApplication::instance() == nullptr) {
            // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so
            // both must outlast this call.
            static int argc = 1;
            static char name[] = "clientkit-appearance-tests";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
    }
};

// Registered while statics are initialised, so the application exists before the first test. Being
// inline, it is registered once even if several sources include the header. GoogleTest owns the
// environment.
inline ::testing::Environment* const guiApplication = ::testing::AddGlobalTestEnvironment(new GuiApplication);

inline const QString dejaVuSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
inline const QString latinModern =
    QStringLiteral("/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf");

// A file that can't be opened gives empty bytes, so a missing font package shows up only later, as
// an empty font file in the skin.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray png(int width, int height, QColor colour = Qt::red) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Values go in without escaping, so they must hold no quotes or backslashes; colours such as
// "#204080" are fine.
inline QString paletteJSON(const Palette& palette) {
    QStringList fields;
    const std::pair<const char*, const std::string*> all[] = {
        {"accent", &palette.accent},     {"accent2", &palette.accent2}, {"highlight", &palette.highlight},
        {"stripInk", &palette.stripInk}, {"ink", &palette.ink},         {"paper", &palette.paper},
        {"card", &palette.card},         {"line", &palette.line},       {"muted", &palette.muted},
        {"mine", &palette.mine},         {"theirs", &palette.theirs},   {"online", &palette.online},
        {"away", &palette.away}};
    for (const auto& [name, value] : all) {
        fields
            << QStringLiteral("\"%1\":\"%2\"").arg(QString::fromUtf8(name), QString::fromStdString(*value));
    }
    return QStringLiteral("{") + fields.join(QLatin1Char(',')) + QStringLiteral("}");
}

// The extra text follows the name directly and so must start with its own comma: `,"fonts":{}`
// gives `{"id":"neon","name":"Neon","fonts":{}}`.
inline QByteArray skinJSON(const QString& id, const QString& name, const QString& extra = {}) {
    return QStringLiteral(R"({"id":"%1","name":"%2"%3})").arg(id, name, extra).toUtf8();
}

// A scratch skins folder and packs folder, and the shared appearance store over settings of the test's
// own, with the sound board's choice going through it as in the application.
class SkinFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SkinStore::folderOverride = skins();
        SoundBoard::useDefaults(defaults.get());
        SoundBoard::usePacksFolder(packs());
        SoundBoard::useChoice(AppearanceStore::sharedSoundChoice());
        // Fixed values, so that the sound pack doesn't depend on the machine running the tests.
        SoundBoard::hasMacPack = false;
        SoundBoard::defaultPack = "chiptune";
        AppearanceStore::useSharedDefaults(defaults.get());
    }
    // Runs before the members are destroyed, so no static is left pointing at the settings or the
    // folder of a finished test. It also clears the locker and move hooks a test may have set.
    void TearDown() override {
        AppearanceStore::useSharedDefaults(nullptr);
        SkinStore::folderOverride.reset();
        SkinStore::useLocker({});
        SoundBoard::useDefaults(nullptr);
        SoundBoard::usePacksFolder(std::nullopt);
        SoundBoard::useChoice({});
        PackageFolders::useMove({});
    }

    std::filesystem::path skins() const { return folder.filePath(QStringLiteral("Skins")).toStdString(); }
    std::filesystem::path packs() const {
        return folder.filePath(QStringLiteral("Sound Packs")).toStdString();
    }
    QString package(const QString& name) const { return folder.filePath(QStringLiteral("packages/") + name); }

    // Zips the files into packages/<name> and gives its path.
    std::filesystem::path zipSkin(const QString& name, const std::map<QString, QByteArray>& files) const {
        // Succeeds too when the folder is already there, so a test can zip several skins.
        QDir().mkpath(folder.filePath(QStringLiteral("packages")));
        zipPack(package(name), files);
        return package(name).toStdString();
    }

    // Sorted because directory order is unspecified. A folder that doesn't exist gives an empty
    // list, thanks to the error code.
    static std::vector<std::string> namesIn(const std::filesystem::path& path) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    }

    // Deleted with its contents when the fixture goes, and each test gets a fixture of its own.
    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
};

} // namespace velmorin::testing
