#pragma once
// Checks that one line fails to decode with exactly the expected frame error.
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmorin::testing {

struct FrameFailure {
    std::string line;
    FrameError expected;
};

template <class Decode> void expectFrameFailures(Decode decode, std::initializer_list<FrameFailure> cases) {
    for (const auto& c : cases) {
        try {
            decode(c.line);
            ADD_FAILURE() << "decoded: " << c.line;
        } catch (const FrameError& error) {
            EXPECT_EQ(error.kind(), c.expected.kind()) << c.line;
            EXPECT_EQ(error.tag(), c.expected.tag()) << c.line;
            EXPECT_EQ(error.text(), c.expected.text()) << c.line;
        }
    }
}

} // namespace velmorin::testing
