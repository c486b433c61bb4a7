// Where a sheet the session put up comes up: beside its window, hiding none of it, on the screen.
#include "app/frame/sheet_beside.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(SheetBeside, ASheetComesUpBesideItsWindowWhereTheScreenHasRoom) {
    const QRect screen(0, 0, 1600, 1200);
    const QSize alert(300, 140);
    struct Case {
        const char* what;
        QRect window;
        QPoint at;
    };
    const Case cases[] = {
        {"room on the right", {100, 50, 860, 640}, {968, 50}},
        {"right up to the screen's edge", {0, 0, 1292, 400}, {1300, 0}},
        {"room only on the left", {700, 80, 860, 640}, {392, 80}},
        {"no room either side: at the screen's edge, over the window's right end",
         {100, 0, 1400, 900},
         {1300, 0}},
        {"a window low on the screen: the sheet kept on it", {100, 1150, 400, 300}, {508, 1060}},
        {"a window above the screen's top", {100, -40, 400, 300}, {508, 0}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const QPoint at = SheetBeside::besideWindow(alert, each.window, screen);
        EXPECT_EQ(at, each.at);
        const QRect sheet(at, alert);
        EXPECT_TRUE(screen.contains(sheet));
    }
    // A window with room beside it is left whole.
    EXPECT_FALSE(
        QRect(SheetBeside::besideWindow(alert, cases[0].window, screen), alert).intersects(cases[0].window));
    EXPECT_FALSE(
        QRect(SheetBeside::besideWindow(alert, cases[2].window, screen), alert).intersects(cases[2].window));
}

// Sheets already showing where it would come up: it steps down past each, and where the screen has no
// room below them, it stays at its first place.
TEST(SheetBeside, ASheetStepsPastTheSheetsAlreadyShowingThere) {
    const QRect screen(0, 0, 1600, 1200);
    const QSize alert(300, 140);
    const QRect window(100, 50, 860, 640);
    struct Case {
        const char* what;
        std::vector<QRect> taken;
        QPoint at;
    };
    const Case cases[] = {
        {"nothing there", {}, {968, 50}},
        {"a sheet elsewhere", {{0, 900, 200, 200}}, {968, 50}},
        {"a sheet over its place", {{900, 0, 500, 300}}, {968, 308}},
        {"two sheets in a column, the lower found after the upper",
         {{1100, 400, 400, 200}, {900, 0, 500, 300}},
         {968, 608}},
        {"sheets down to the screen's foot", {{900, 0, 500, 1200}}, {968, 50}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(SheetBeside::besideWindow(alert, window, screen, each.taken), each.at);
    }
}

} // namespace
} // namespace velmorin
