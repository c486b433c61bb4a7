#pragma once
// The one wait of every test program: runs the event loop until the condition holds, or gives up after
// the time-out, long enough for a sanitizer build on a busy machine. To prove that something was *not*
// sent, wait both ways instead (two_way_wait.hpp).
#include <QTest>

#include <functional>

namespace velmorin::testing {

inline bool eventually(const std::function<bool()>& condition, int milliseconds = 20'000) {
    return QTest::qWaitFor(condition, milliseconds);
}

} // namespace velmorin::testing
