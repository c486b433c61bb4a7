// Runs on a virtual X display (see clientkit/CMakeLists.txt).
#include "clientkit/platform/idle_source.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace velmorin {
namespace {

TEST(X11Idle, CountsUpWithoutInput) {
    // With both variables gone, the environment no longer points to a Wayland session, leaving
    // DISPLAY to choose by.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    auto source = IdleSource::system();
    const auto first = source->sinceLastInput();
    ASSERT_TRUE(first.has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto second = source->sinceLastInput();
    ASSERT_TRUE(second.has_value());
    // The 300 ms sleep leaves 100 ms of slack for coarse timing. Input in between would reset the
    // count.
    EXPECT_GE(*second - *first, std::chrono::milliseconds(200));
}

} // namespace
} // namespace velmorin
