#include "clientkit/platform/user_defaults.hpp"

#include "clientkit/tests/diagnostic_log_text.hpp"
#include "clientkit/tests/eventually.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace velmorin {
namespace {

TEST(UserDefaults, ValuesOfTheWrongTypeReadAsMissing) {
    auto defaults = UserDefaults::inMemory();
    defaults->set("idle.minutes", "ten");
    EXPECT_FALSE(defaults->integer("idle.minutes").has_value());
    EXPECT_EQ(defaults->string("idle.minutes"), "ten");
    defaults->set("knownNumbers", std::map<std::string, std::string>{{"ada", "7"}});
    EXPECT_FALSE(defaults->integerMap("knownNumbers").has_value());
    defaults->set("flag", int64_t{1});
    EXPECT_FALSE(defaults->flag("flag").has_value());
    EXPECT_EQ(defaults->number("flag"), 1.0);
}

TEST(UserDefaults, NotifiesOnlyRealChanges) {
    auto defaults = UserDefaults::inMemory();
    QSignalSpy spy(defaults.get(), &UserDefaults::changed);
    defaults->set("tour.done", true);
    defaults->set("tour.done", true);
    defaults->remove("missing");
    defaults->remove("tour.done");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "tour.done");
}

TEST(UserDefaults, SurvivesAReloadWithExactIntegers) {
    QTemporaryDir dir;
    const QString path = dir.filePath("nested/settings.json");
    {
        auto defaults = UserDefaults::atFile(path);
        defaults->set("knownNumbers", std::map<std::string, int64_t>{{"ada", 9007199254740993}});
        defaults->set("openIMs", std::map<std::string, std::vector<std::string>>{{"me@host", {"a", "b"}}});
        defaults->set("ratio", 0.5);
    }
    auto reloaded = UserDefaults::atFile(path);
    EXPECT_EQ(reloaded->integerMap("knownNumbers")->at("ada"), 9007199254740993);
    EXPECT_EQ(reloaded->stringListMap("openIMs")->at("me@host"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(reloaded->number("ratio"), 0.5);
}

std::string contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(unreadable)");
}

// A slider dragged through its thousand steps writes the file at its first step and once when the drag
// settles, not at every step; a change to another key is written at once with it, and so is what was
// settling when the settings go.
TEST(UserDefaults, ABurstOfChangesToOneKeySettlesIntoOneWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    auto defaults = UserDefaults::atFile(path);
    for (int step = 0; step <= 1000; ++step) {
        defaults->set("sounds.volume", step / 1000.0);
    }
    EXPECT_EQ(UserDefaults::atFile(path)->number("sounds.volume"), 0.0);
    EXPECT_TRUE(
        testing::eventually([&] { return UserDefaults::atFile(path)->number("sounds.volume") == 1.0; }));

    defaults->set("sounds.volume", 0.25);
    defaults->set("sounds.volume", 0.5);
    defaults->set("sounds.muted", true);
    EXPECT_EQ(UserDefaults::atFile(path)->number("sounds.volume"), 0.5);
    EXPECT_EQ(UserDefaults::atFile(path)->flag("sounds.muted"), true);

    defaults->set("sounds.muted", false);
    defaults->set("sounds.muted", true);
    defaults.reset();
    EXPECT_EQ(UserDefaults::atFile(path)->flag("sounds.muted"), true);
}

// JSON nested `levels` deep: objects within objects, the innermost holding a number.
std::string nested(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += R"({"a":)";
    }
    return text + "1" + std::string(static_cast<std::size_t>(levels), '}');
}

// A damaged file (not JSON, JSON that is not an object, or an object nested far deeper than settings
// are, which saving would recurse through) starts the settings empty, but survives beside the new file,
// byte for byte, and the log names where it went.
TEST(UserDefaults, ADamagedFileStartsEmptyAndIsKeptBesideTheNewOne) {
    for (const std::string& damaged :
         {std::string("{ not json"), std::string("[1, 2]"), std::string("\xff\0{", 3), nested(20'000)}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        std::ofstream(path.toStdString(), std::ios::binary) << damaged;
        auto defaults = UserDefaults::atFile(path);
        EXPECT_TRUE(defaults->keys().empty());
        EXPECT_FALSE(defaults->setJsonText("x", "{"));
        EXPECT_TRUE(defaults->setJsonText("x", R"({"a":[1,2]})"));
        EXPECT_EQ(defaults->jsonText("x"), R"({"a":[1,2]})");

        const QStringList kept = QDir(dir.path()).entryList({"settings.json.damaged-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << damaged.substr(0, 20);
        EXPECT_TRUE(contentsOf(dir.filePath(kept.front())) == damaged);
        EXPECT_EQ(UserDefaults::atFile(path)->jsonText("x"), R"({"a":[1,2]})");

        EXPECT_NE(testing::diagnosticLog().find(kept.front().toStdString()), std::string::npos);
    }
}

TEST(UserDefaults, NestingIsBoundedAndSettingsWithinItKeep) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    std::ofstream(path.toStdString(), std::ios::binary) << R"({"deep":)" + nested(60) + "}";
    auto defaults = UserDefaults::atFile(path);
    EXPECT_TRUE(defaults->contains("deep"));
    EXPECT_TRUE(defaults->setJsonText("record", nested(90)));
    EXPECT_FALSE(defaults->setJsonText("record", nested(20'000)));
    EXPECT_EQ(defaults->jsonText("record"), nested(90));
    EXPECT_TRUE(QDir(dir.path()).entryList({"settings.json.damaged-*"}, QDir::Files).isEmpty());
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A folder put where the file belongs while the program runs: every change fails to be written. The
// member's changes still hold for the run, and the log says so once rather than once per change, and
// again only after a save succeeds.
TEST(UserDefaults, AFileThatCannotBeWrittenIsLoggedOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    auto defaults = UserDefaults::atFile(path);
    ASSERT_TRUE(QDir().mkpath(path + "/in-the-way"));
    defaults->set("a", true);
    defaults->set("b", int64_t{2});
    defaults->remove("a");
    EXPECT_EQ(defaults->integer("b"), 2);
    const auto log = [] { return testing::diagnosticLog(); };
    const std::string failed = "settings file " + path.toStdString() + " could not be written";
    EXPECT_EQ(occurrences(log(), failed), 1u);

    ASSERT_TRUE(QDir(path).removeRecursively());
    defaults->set("c", true);
    EXPECT_EQ(UserDefaults::atFile(path)->integer("b"), 2);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    defaults->set("d", true);
    defaults->set("e", true);
    EXPECT_EQ(occurrences(log(), failed), 2u);
}

} // namespace
} // namespace velmorin
