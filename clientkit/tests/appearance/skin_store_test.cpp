// Skins zipped by the zip tool installed, replaced, listed, loaded and removed in temporary folders; a
// skin with sounds brings its pack; a failed final move leaves the older skin and pack whole; the pack
// choice lives in the stored appearance and so survives a restart.
#include "clientkit/appearance/loaded_skin.hpp"
#include "clientkit/tests/appearance/appearance_fixtures.hpp"

namespace velmorin {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::png;
using testing::skinJSON;

class SkinStoreTest : public testing::SkinFixture {
protected:
    fs::path simpleSkin(const QString& id, const QString& name,
                        const std::map<QString, QByteArray>& more = {}) const {
        std::map<QString, QByteArray> files{{QStringLiteral("skin.json"), skinJSON(id, name)}};
        files.insert(more.begin(), more.end());
        return zipSkin(id + QStringLiteral("-") + QString::number(++made) + QStringLiteral(".velskin"),
                       files);
    }
    // The skin "loud" with the pack "loud-sounds" inside, sounding one event.
    fs::path skinWithSounds(const QString& name, const QString& packName, const QString& event) const {
        const QString sounds = QStringLiteral(R"("%1":"%1.wav")").arg(event);
        return simpleSkin(
            QStringLiteral("loud"), name,
            {{QStringLiteral("sounds/pack.json"), testing::manifest("loud-sounds", packName, sounds)},
             {QStringLiteral("sounds/") + event + QStringLiteral(".wav"), testing::wavOfSeconds(0.5)}});
    }
    std::vector<std::string> listedIDs() const {
        std::vector<std::string> ids;
        for (const auto& skin : SkinStore::installed(skins())) {
            ids.push_back(skin.id);
        }
        return ids;
    }

    mutable int made = 0;
    std::vector<std::pair<std::string, std::string>> lockerCalls;
    void listenToLocker() {
        SkinStore::useLocker({.installed =
                                  [this](std::string_view kind, const std::string& id) {
                                      lockerCalls.emplace_back("installed " + std::string(kind), id);
                                  },
                              .removed =
                                  [this](std::string_view kind, const std::string& id) {
                                      lockerCalls.emplace_back("removed " + std::string(kind), id);
                                  }});
    }
};

TEST_F(SkinStoreTest, InstallsKeepingThePackageAndChoosesTheSkin) {
    listenToLocker();
    EXPECT_TRUE(SkinStore::installed(skins()).empty()); // not even there yet
    const QString surfaces = QStringLiteral(
        R"(,"surfaces":{"window":{"fill":{"type":"image","image":"images/paper.png","mode":"tile"},"ink":"#000000"}})");
    const fs::path package = zipSkin(QStringLiteral("paper.velskin"),
                                     {{QStringLiteral("skin.json"), skinJSON("paper", "Paper", surfaces)},
                                      {QStringLiteral("images/paper.png"), png(16, 16)},
                                      {QStringLiteral("preview.png"), png(64, 48)},
                                      {QStringLiteral("notes.txt"), "not named, not kept"}});
    const SkinStore::Installed paper = SkinStore::install(package);
    EXPECT_EQ(paper, (SkinStore::Installed{
                         .id = "paper", .name = "Paper", .author = {}, .folder = skins() / "paper"}));
    EXPECT_EQ(namesIn(paper.folder),
              (std::vector<std::string>{".original.velskin", "images", "preview.png", "skin.json"}));
    EXPECT_EQ(SkinStore::original(paper), PackageFolders::read(package));
    EXPECT_EQ(paper.preview(), paper.folder / "preview.png");
    // Only the hidden staging folder ever held the files: nothing else is left beside the skin.
    EXPECT_EQ(namesIn(skins()), std::vector<std::string>{"paper"});
    EXPECT_EQ(AppearanceStore::shared().appearance().skin, "paper");
    EXPECT_EQ(AppearanceStore::shared().appearance().soundPack, std::nullopt);
    ASSERT_TRUE(AppearanceStore::shared().skin());
    EXPECT_EQ(AppearanceStore::shared().skin()->manifest().id, "paper");
    EXPECT_EQ(lockerCalls, (decltype(lockerCalls){{"installed skin", "paper"}}));

    SkinStore::remove(paper);
    EXPECT_FALSE(fs::exists(paper.folder));
    EXPECT_FALSE(AppearanceStore::shared().skin());
    EXPECT_EQ(lockerCalls.back(), (std::pair<std::string, std::string>{"removed skin", "paper"}));
}

TEST_F(SkinStoreTest, RefusesByTheFileSizeBeforeReading) {
    const QString big = folder.filePath(QStringLiteral("big.velskin"));
    testing::writeFile(big, QByteArray(8'000'001, 'x'));
    try {
        SkinStore::install(fs::path(big.toStdString()));
        ADD_FAILURE() << "installed";
    } catch (const Skins::Problem& problem) {
        EXPECT_EQ(problem.description(), "A skin is at most 8 MB.");
    }
    EXPECT_FALSE(fs::exists(skins()));
    EXPECT_EQ(AppearanceStore::shared().appearance(), Appearance{});
}

TEST_F(SkinStoreTest, ReplacingTakesTheWholeOldFolderAndEveryCopyOfTheID) {
    SkinStore::install(simpleSkin("neon", "Neon", {{QStringLiteral("preview.png"), png(8, 8)}}));
    // Another folder holding the same id, and a folder named by the id that no longer lists.
    fs::copy(skins() / "neon", skins() / "zz-copy", fs::copy_options::recursive);
    ASSERT_EQ(listedIDs(), std::vector<std::string>{"neon"});
    fs::rename(skins() / "neon", skins() / "aa-first");
    PackageFolders::write(skins() / "neon" / "skin.json", bytesOf("{broken"));
    fs::create_directory(skins() / ".installing-LEFT-BY-A-CRASH");

    const SkinStore::Installed again = SkinStore::install(simpleSkin("neon", "Neon Two"));
    EXPECT_EQ(again.name, "Neon Two");
    EXPECT_FALSE(again.preview()); // the new version has none, so the old one's is gone
    // The first listed copy and the folder named by the id gave way; the later duplicate stays.
    EXPECT_EQ(namesIn(skins()), (std::vector<std::string>{".installing-LEFT-BY-A-CRASH", "neon", "zz-copy"}));
    EXPECT_EQ(listedIDs(), std::vector<std::string>{"neon"});
    EXPECT_EQ(SkinStore::installed(skins()).front().name, "Neon Two");
}

TEST_F(SkinStoreTest, ListsValidSkinsInTheFileBrowsersOrder) {
    for (const auto& [id, name] : std::vector<std::pair<QString, QString>>{
             {"ten", "Skin 10"}, {"two", "skin 2"}, {"alpha", "Alpha"}, {"beta", "beta"}}) {
        SkinStore::installFile(simpleSkin(id, name), skins(), packs());
    }
    PackageFolders::write(skins() / "no-manifest" / "readme.txt", bytesOf("x"));
    PackageFolders::write(skins() / "bad-json" / "skin.json", bytesOf("{"));
    PackageFolders::write(skins() / "bad-id" / "skin.json", bytesOf(R"({"id":"Bad ID","name":"Bad"})"));
    PackageFolders::write(skins() / ".hidden" / "skin.json", bytesOf(R"({"id":"hidden","name":"Hidden"})"));
    PackageFolders::write(skins() / "loose-file", bytesOf("x"));
    EXPECT_EQ(listedIDs(), (std::vector<std::string>{"alpha", "beta", "two", "ten"}));
    EXPECT_FALSE(SkinStore::load("bad-id", skins()));
    EXPECT_FALSE(SkinStore::load("hidden", skins()));
    EXPECT_FALSE(SkinStore::load("missing", skins()));
    ASSERT_TRUE(SkinStore::load("two", skins()));
    // A skin whose stored manifest stops passing the checks no longer loads.
    PackageFolders::write(skins() / "two" / "skin.json", bytesOf(R"({"id":"two","name":"","format":1})"));
    EXPECT_FALSE(SkinStore::load("two", skins()));
    EXPECT_TRUE(SkinStore::installed(skins() / "nowhere").empty());
}

TEST_F(SkinStoreTest, ASkinWithSoundsInstallsAndChoosesBoth) {
    SkinStore::install(skinWithSounds("Loud", "Loud Sounds", "imReceived"));
    EXPECT_EQ(AppearanceStore::shared().appearance().skin, "loud");
    EXPECT_EQ(AppearanceStore::shared().appearance().soundPack, "loud-sounds");
    EXPECT_EQ(SoundBoard::currentPack(), "loud-sounds");
    const auto installed = SoundBoard::installedPacks(packs());
    ASSERT_EQ(installed.size(), 1u);
    // The pack came inside a skin: no package of its own for the locker.
    EXPECT_FALSE(SoundBoard::original(installed.front()));

    // A later skin without sounds leaves the chosen pack alone.
    SkinStore::install(simpleSkin("quiet", "Quiet"));
    EXPECT_EQ(AppearanceStore::shared().appearance().skin, "quiet");
    EXPECT_EQ(AppearanceStore::shared().appearance().soundPack, "loud-sounds");
}

TEST_F(SkinStoreTest, AFailedFinalMoveLeavesTheOldSkinAndPackWhole) {
    SkinStore::install(skinWithSounds("Loud", "Loud Sounds", "imReceived"));
    const auto skinBefore = namesIn(skins() / "loud");
    const auto packBefore = namesIn(packs() / "loud-sounds");
    const Bytes originalBefore = PackageFolders::read(skins() / "loud" / SkinStore::originalName);

    // Moves out of a staging folder into the chosen folder fail; the moves that set copies aside and
    // back still work.
    int refused = 0;
    const auto refuseStagedMovesInto = [&refused](const std::string& into) {
        PackageFolders::useMove([&refused, into](const fs::path& from, const fs::path& to) {
            if (from.filename().string().starts_with(".installing-") &&
                (into.empty() || to.parent_path().filename() == into)) {
                ++refused;
                throw fs::filesystem_error("No room", from, to,
                                           std::make_error_code(std::errc::no_space_on_device));
            }
            fs::rename(from, to);
        });
    };
    refuseStagedMovesInto({});
    const fs::path second = skinWithSounds("Louder", "Louder Sounds", "imSent");
    EXPECT_THROW(SkinStore::install(second), fs::filesystem_error);
    EXPECT_EQ(refused, 1); // the pack's move failed first, so the skin was never staged
    EXPECT_EQ(namesIn(packs()), std::vector<std::string>{"loud-sounds"});
    EXPECT_EQ(namesIn(packs() / "loud-sounds"), packBefore);
    EXPECT_EQ(SoundBoard::installedPacks(packs()).front().name, "Loud Sounds");

    // The pack now goes through; the skin's own move fails.
    refuseStagedMovesInto("Skins");
    EXPECT_THROW(SkinStore::installFile(second, skins(), packs()), fs::filesystem_error);
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(namesIn(skins()), std::vector<std::string>{"loud"}); // no staging, no hidden copy left
    EXPECT_EQ(namesIn(skins() / "loud"), skinBefore);
    EXPECT_EQ(PackageFolders::read(skins() / "loud" / SkinStore::originalName), originalBefore);
    EXPECT_EQ(SkinStore::installed(skins()).front().name, "Loud");
    EXPECT_EQ(AppearanceStore::shared().appearance().skin, "loud");
}

TEST_F(SkinStoreTest, ThePackChoiceSurvivesARestart) {
    const QString settings = folder.filePath(QStringLiteral("settings.json"));
    {
        auto file = UserDefaults::atFile(settings);
        AppearanceStore::useSharedDefaults(file.get());
        SoundBoard::choose("soft");
        EXPECT_EQ(SoundBoard::currentPack(), "soft");
        AppearanceStore::useSharedDefaults(nullptr);
    }
    auto file = UserDefaults::atFile(settings);
    AppearanceStore::useSharedDefaults(file.get());
    EXPECT_EQ(AppearanceStore::shared().appearance().soundPack, "soft");
    EXPECT_EQ(SoundBoard::currentPack(), "soft");
    // A choice synced from a computer with the system-sound pack stays in the record and plays chiptune.
    file->remove(AppearanceStore::unsyncedKey);
    AppearanceStore::shared().received(Appearance{.soundPack = "mac"});
    EXPECT_EQ(AppearanceStore::shared().appearance().soundPack, "mac");
    EXPECT_EQ(SoundBoard::currentPack(), "chiptune");
    AppearanceStore::useSharedDefaults(nullptr);
}

} // namespace
} // namespace velmorin
