// Every screenshot scene, each window and sheet with the sample data a member meets: each button a
// member sees grey says beside it why. The scenes reach the sheets a window opens itself (a room's
// settings, the profile editor), which the look switch's sweep of the window and sheet tables does not.
#include "app/tests/app_test_support.hpp"
#include "app/tests/grey_reasons.hpp"
#include "app/tests/scene_test_support.hpp"

namespace velmorin {
namespace {

TEST(SceneGreyReasons, EveryScenesGreyButtonSaysWhyBesideIt) {
    testing::SceneWindows scenes({"velmorin"});
    scenes.open([](const std::string&) { return true; });
    ASSERT_FALSE(scenes.windows.empty());
    // The layouts and the states the windows post for themselves.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
    QStringList problems;
    for (const auto& [id, window] : scenes.windows) {
        problems << testing::greyWithoutReason(QString::fromStdString(id), *window);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems:\n" << problems.join('\n').toStdString();
    scenes.windows.clear();
}

} // namespace
} // namespace velmorin
