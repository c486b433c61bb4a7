// Every kind of window opened on names a hostile server could send: nothing on screen takes their
// markup for markup, no inserted character changes them, and each selectable label copies them back
// exactly.
#include "app/frame/window_registry.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"

namespace velmorin {
namespace {

class OutsideTextWindowsTest : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        client = makeClient();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
    }
    void TearDown() override { windows.reset(); }

    std::unique_ptr<ChatClient> client;
    std::unique_ptr<WindowRegistry> windows;
};

TEST_F(OutsideTextWindowsTest, EveryWindowShowsHostileNamesAsTheyCame) {
    const char* named[] = {"im", "aim", "aiminfo", "groupchat", "room", "profile", "hostchat"};
    const char* single[] = {"main", "chatlogs", "find", "settings", "admin", "directory"};
    for (const char* kind : single) {
        ASSERT_NE(windows->open(kind), nullptr) << kind;
    }
    for (const std::string& name : testing::hostileNames()) {
        for (const char* kind : named) {
            windows->open(kind, name);
        }
    }
    QTest::qWait(50);
    const std::vector<std::string> faults = testing::faultsOnScreen();
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

} // namespace
} // namespace velmorin
