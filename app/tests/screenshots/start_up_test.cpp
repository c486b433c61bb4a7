// Screenshot mode's command line and its settings: the member's own file is never touched, and the
// pictures show neutral values and the look the command line chose.
#include "app/screenshots/snapshots.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/appearance/skin_store.hpp"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace velmorin {
namespace {

using Args = std::vector<std::string>;

// An unopenable file reads as empty bytes, the same as an empty one. The tests below compare the
// result with non-empty text, so a settings file that was deleted fails them just as a changed one
// does.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folders come first because opening a QFile for writing does not create them, and
// .config/Velmorin is not there in a fresh temporary home. A failed ASSERT_TRUE returns from this
// helper alone: the calling test is marked failed but runs on. The file closes as the helper
// returns, so the bytes are on disk for whoever reads next.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(SnapshotOptions, OnlyTheFirstOccurrenceCountsAndItsValueIsTakenAsItIs) {
    struct Case {
        Args arguments;
        const char* option;
        std::optional<std::string> value;
    };
    // An option that ends the list has no value and gives nullopt, not an empty text. The word
    // after an option is its value even when it starts with dashes, so --colorway followed by
    // --dark gives "--dark". The joined form --skin=x is not split at the equals sign and counts
    // as absent.
    const std::vector<Case> cases{
        {{"velmorin"}, "--snapshots", std::nullopt},
        {{"velmorin", "--snapshots"}, "--snapshots", std::nullopt},
        {{"velmorin", "--snapshots", "a", "--snapshots", "b"}, "--snapshots", "a"},
        {{"velmorin", "--colorway", "--dark"}, "--colorway", "--dark"},
        {{"velmorin", "--colorway", "mint", "--colorway", "grape"}, "--colorway", "mint"},
        // The program's own path is an element like the others.
        {{"--skin", "x.velskin"}, "--skin", "x.velskin"},
        {{"velmorin", "--skin=x"}, "--skin", std::nullopt},
        {{}, "--skin", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Snapshots::optionValue(c.arguments, c.option), c.value) << c.option;
    }
}

TEST(SnapshotOptions, TheFolderIsMadeAbsoluteAgainstTheWorkingFolder) {
    EXPECT_EQ(Snapshots::requestedDirectory(Args{"velmorin", "--snapshots", "shots/new"}),
              QDir::current().absoluteFilePath(QStringLiteral("shots/new")));
    // An absolute folder is not put under the working folder, but its ".." is still resolved:
    // /tmp/a/../b becomes /tmp/b.
    EXPECT_EQ(Snapshots::requestedDirectory(Args{"velmorin", "--snapshots", "/tmp/a/../b"}),
              QStringLiteral("/tmp/b"));
    EXPECT_EQ(Snapshots::requestedDirectory(Args{"velmorin", "--dark"}), std::nullopt);
}

TEST(SnapshotSettings, TwelveNeutralKeysTextsAsTextsAndFlagsAsFlags) {
    const auto& table = Snapshots::neutralDefaults();
    EXPECT_EQ(table.size(), 12U);
    // Picks out the entries that hold a bool and compares them as one whole map, so a flag that is
    // missing, added, flipped or stored as text fails here. Seven flags and the five texts checked
    // below make up the twelve.
    std::map<std::string, bool> flags;
    for (const auto& [key, value] : table) {
        if (const bool* flag = std::get_if<bool>(&value)) {
            flags[key] = *flag;
        }
    }
    EXPECT_EQ(flags, (std::map<std::string, bool>{{"savePassword", true},
                                                  {"encrypted", true},
                                                  {"transcripts.ims", true},
                                                  {"transcripts.rooms", false},
                                                  {"transcripts.timestamps", true},
                                                  {"chat.showTimestamps", true},
                                                  {"plugins.aim", false}}));
    EXPECT_EQ(std::get<std::string>(table.at("screenName")), "");
    EXPECT_EQ(std::get<std::string>(table.at("server")), "localhost");
    EXPECT_EQ(std::get<std::string>(table.at("avatar")), "\U0001F60E");
    EXPECT_EQ(std::get<std::string>(table.at("transcripts.folder")), "/home/you/Documents/Velmorin Logs");
    // For the away message it is the kind that is held fast, not the wording.
    EXPECT_TRUE(std::holds_alternative<std::string>(table.at("awayMessage")));
}

TEST(SnapshotSettings, TheAppearanceHoldsOnlyWhatTheCommandLineGave) {
    struct Case {
        std::optional<std::string> colorway, skin;
        nlohmann::json json;
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, nlohmann::json::object()},
        {"mint", std::nullopt, {{"colorway", "mint"}}},
        // Not checked against the built-in colorways.
        {"no-such-colorway", std::nullopt, {{"colorway", "no-such-colorway"}}},
        {std::nullopt, "retro", {{"skin", "retro"}}},
        {"grape", "retro", {{"colorway", "grape"}, {"skin", "retro"}}},
    };
    // Both sides are compared as parsed JSON, so key order and spacing don't matter. A choice that
    // wasn't given must leave its key out altogether: a null or an empty text in its place would
    // fail.
    for (const Case& c : cases) {
        EXPECT_EQ(nlohmann::json::parse(Snapshots::appearanceJson(c.colorway, c.skin)), c.json)
            << c.json.dump();
    }
}

TEST(SnapshotSettings, TheMembersFileIsUnchangedAndKeysOutsideTheTableStillReadTheirValues) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    // The stored values differ from the neutral ones, Ada against an empty name and encrypted
    // false against true, so the expectations below can't pass by reading the file's own values.
    const QByteArray stored =
        R"({"screenName":"Ada","server":"chat.example.org:5190","encrypted":false,"awayMessage":"out",)"
        R"("appearance":{"colorway":"grape","mode":"dark"},"sounds.on":false})";
    writeAll(path, stored);
    auto defaults = UserDefaults::atFile(path);
    std::vector<QString> changed;
    // Connected before the settings are isolated, since the signals looked for below are sent
    // during that call.
    QObject::connect(defaults.get(), &UserDefaults::changed,
                     [&changed](const QString& key) { changed.push_back(key); });

    const auto isolated =
        Snapshots::isolateSettings(*defaults, Args{"velmorin", "--snapshots", "x", "--colorway", "ocean"});
    EXPECT_EQ(isolated.skins, nullptr);
    EXPECT_FALSE(isolated.lookProblem);
    EXPECT_EQ(defaults->string("screenName"), "");
    EXPECT_EQ(defaults->string("server"), "localhost");
    EXPECT_EQ(defaults->flag("encrypted"), true);
    EXPECT_EQ(defaults->flag("transcripts.rooms"), false);
    // The appearance is replaced whole, not merged: the stored grape gives way to ocean, and the
    // stored dark mode is gone too.
    EXPECT_EQ(nlohmann::json::parse(*defaults->jsonText("appearance")),
              nlohmann::json({{"colorway", "ocean"}}));
    EXPECT_EQ(defaults->flag("sounds.on"), false) << "a key outside the table keeps the member's value";
    EXPECT_NE(std::find(changed.begin(), changed.end(), QStringLiteral("screenName")), changed.end())
        << "what already read the settings hears of the neutral values";

    // Whatever the run sets later stays in memory too.
    defaults->set("sounds.on", true);
    // The settings object is destroyed before the file is read, so a write held back until its end
    // would show as well. The comparison is byte for byte: the same JSON written out in another
    // layout would also fail.
    defaults.reset();
    EXPECT_EQ(readAll(path), stored);
}

TEST(SnapshotSettings, AColorwayThereIsNoneOfIsNamed) {
    auto defaults = UserDefaults::inMemory();
    // The name is accepted when the appearance JSON is made; it is here, in lookProblem, that an
    // unknown one is reported. The check below covers the message up to the first colorway listed,
    // so the rest of the list can change without breaking it.
    const auto isolated = Snapshots::isolateSettings(*defaults, Args{"velmorin", "--colorway", "mint"});
    ASSERT_TRUE(isolated.lookProblem);
    EXPECT_TRUE(
        isolated.lookProblem->starts_with("there's no colorway called mint (the colorways are velmorin, "))
        << *isolated.lookProblem;
}

TEST(SnapshotSettings, ASkinThatCannotBeReadOrInstalledIsNamedWithWhy) {
    QTemporaryDir folder;
    auto defaults = UserDefaults::inMemory();
    const std::string missing = folder.filePath("missing.velskin").toStdString();
    const auto unread = Snapshots::isolateSettings(*defaults, Args{"velmorin", "--skin", missing});
    // A skin file that can't be read fails before there is a private folder, so skins stays null.
    // The broken file further down can be read and fails later, when its folder already exists.
    EXPECT_EQ(unread.skins, nullptr);
    ASSERT_TRUE(unread.lookProblem);
    EXPECT_TRUE(unread.lookProblem->starts_with("couldn't wear the skin " + missing + ": "))
        << *unread.lookProblem;
    EXPECT_FALSE(SkinStore::folderOverride.has_value()) << "without a skin the member's skins folder stays";
    EXPECT_EQ(*defaults->jsonText("appearance"), "{}");

    writeAll(folder.filePath(QStringLiteral("broken.velskin")), "not a zip");
    // Kept outside the block so that the path is still known once isolated, which owns the folder,
    // is gone.
    QString privateFolder;
    {
        const std::string broken = folder.filePath("broken.velskin").toStdString();
        const auto isolated =
            Snapshots::isolateSettings(*defaults, Args{"velmorin", "--skin", broken, "--colorway", "ocean"});
        // Has to stop the test on null, because the path is taken from skins further down.
        ASSERT_NE(isolated.skins, nullptr);
        ASSERT_TRUE(isolated.lookProblem);
        EXPECT_TRUE(isolated.lookProblem->starts_with("couldn't wear the skin " + broken + ": "))
            << *isolated.lookProblem;
        // The prefix alone would satisfy the check above; the message must be longer than it, so
        // some reason has to follow.
        EXPECT_GT(isolated.lookProblem->size(), ("couldn't wear the skin " + broken + ": ").size())
            << "and why";
        privateFolder = isolated.skins->path();
        EXPECT_TRUE(QFileInfo(privateFolder).isDir());
        // Masks out all but the read bits of group and others and expects none left: the folder
        // can't be listed by other accounts.
        EXPECT_EQ(QFileInfo(privateFolder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                  QFile::Permissions());
        EXPECT_FALSE(privateFolder.contains(QString::number(QCoreApplication::applicationPid())));
        EXPECT_EQ(SkinStore::folderOverride, std::filesystem::path(privateFolder.toStdString()) / "Skins");
        // The skin that failed is left out of the appearance, while the colorway given beside it
        // still applies.
        EXPECT_EQ(nlohmann::json::parse(*defaults->jsonText("appearance")),
                  nlohmann::json({{"colorway", "ocean"}}));
    }
    EXPECT_FALSE(QFileInfo::exists(privateFolder)) << "the mode removes its folder when it ends";
    // The override is shared by the whole process, so one left behind would point later tests at a
    // folder that no longer exists.
    EXPECT_FALSE(SkinStore::folderOverride.has_value());
}

TEST(SnapshotSettings, TheProgramLeavesTheMembersSettingsFileAsItWas) {
    QTemporaryDir home;
    const QString settings = home.filePath(QStringLiteral(".config/Velmorin/settings.json"));
    const QByteArray stored =
        R"({"screenName":"Ada","server":"chat.example.org:5190","appearance":{"colorway":"grape"}})";
    writeAll(settings, stored);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // Where these variables are set they take precedence over HOME. Left in place, they could send
    // the program to another settings file, and the one written above would stay unchanged without
    // proving anything.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORIN_PROGRAM),
                  {QStringLiteral("--snapshots"), home.filePath(QStringLiteral("shots")),
                   QStringLiteral("--colorway"), QStringLiteral("ocean")});
    // Waits for the whole run to end before the file is read, so a write made on the way out is
    // caught too. A run that takes over a minute fails here.
    ASSERT_TRUE(program.waitForFinished(60'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(readAll(settings), stored);
}

} // namespace
} // namespace velmorin
