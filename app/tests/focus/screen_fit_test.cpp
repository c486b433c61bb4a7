// A window made taller than its screen under a window manager that frames it: the registry holds it,
// title bar and all, inside the screen's free area, its bottom on the screen and its content whole.
#include "app/tests/focus/window_manager_fixture.hpp"

#include <QScreen>

namespace velmorin {
namespace {

using testing::decorated;
using testing::eventually;
using testing::settle;

using UnderWindowManagerScreenFit = testing::UnderWindowManager;

TEST_F(UnderWindowManagerScreenFit, AWindowTallerThanItsScreenKeepsItsFramedBottomOnIt) {
    QWidget* logs = opened("chatlogs", std::nullopt);
    ASSERT_NE(logs, nullptr);
    ASSERT_TRUE(eventually([&] { return decorated(logs); })) << "the window manager never framed it";
    settle();
    const QRect area = logs->screen()->availableGeometry();
    const QMargins frame = logs->windowHandle()->frameMargins();
    ASSERT_GT(frame.top(), 0) << "no title bar to leave room for";

    // As a window asks for more than the screen: the size a kind or a remembered size gives it.
    logs->resize(logs->width(), area.height() + 200);
    const auto held = [&] { return area.contains(logs->frameGeometry()); };
    EXPECT_TRUE(eventually(held)) << "frame at " << logs->frameGeometry().y() << " of height "
                                  << logs->frameGeometry().height() << " in a free area of " << area.height();
    settle();
    EXPECT_TRUE(held()) << "the window manager moved it off again";
    EXPECT_EQ(logs->height(), area.height() - frame.top() - frame.bottom())
        << "the window's own area takes all the height the frame leaves";
}

} // namespace
} // namespace velmorin
