#include "clientkit/platform/user_defaults.hpp"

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

TEST(UserDefaults, ADamagedFileStartsEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    std::ofstream(path.toStdString()) << "{ not json";
    auto defaults = UserDefaults::atFile(path);
    EXPECT_TRUE(defaults->keys().empty());
    EXPECT_FALSE(defaults->setJsonText("x", "{"));
    EXPECT_TRUE(defaults->setJsonText("x", R"({"a":[1,2]})"));
    EXPECT_EQ(defaults->jsonText("x"), R"({"a":[1,2]})");
}

} // namespace
} // namespace velmorin
