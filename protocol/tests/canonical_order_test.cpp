// Texts ordered by the scalars of their composed forms, never by a locale.
#include "protocol/unicode/canonical_order.hpp"

#include <gtest/gtest.h>

namespace velmorin::unicode {
namespace {

TEST(CanonicalOrder, ScalarsOfTheComposedForm) {
    struct Case {
        std::string_view a, b;
        bool before;
    };
    const Case cases[] = {
        {"Cellar", "Den", true},
        {"Den", "attic", true}, // upper-case ASCII first
        {"attic", "Den", false},
        {"Den", "Den", false},
        {"Zeta", "alpha", true},
        {"Caf\u00e9", "Cafe\u0301", false}, // the same text spelled two ways
        {"Cafe\u0301", "Caf\u00e9", false},
        {"Cafe\u0301", "Cafz", false}, // é (U+00E9) after z once composed
        {"z", "\u00e9", true},
        {"\u00ff", "\u0100", true},      // two-byte scalars in scalar order
        {"\U0001F600", "\uFFFD", false}, // a four-byte scalar after every three-byte one
        {"", "a", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.a) + " / " + std::string(test.b));
        EXPECT_EQ(canonicallyBefore(test.a, test.b), test.before);
    }
}

} // namespace
} // namespace velmorin::unicode
