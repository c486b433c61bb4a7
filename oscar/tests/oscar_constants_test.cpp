/*
 * Checks the small helpers the OSCAR engine leans on: turning a screen name into a lookup key, a
 * capability string into bytes, an error code into a sentence and a missed message into a short
 * label. The tests call these functions directly and compare results, so there is no session,
 * connection or shared state, and the order of the tests does not matter. The sentences are
 * compared word for word, so rewording one in the engine means changing the table here too.
 */
#include "oscar/oscar.hpp"
#include "oscar/session/aim_session.hpp"
#include "oscar/tests/test_bytes.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(OSCARConstants, NormalizeRemovesOnlySpaces) {
    // The four spaces go and the letters are lower-cased; the tab in the next case stays, as it is
    // not a space.
    EXPECT_EQ(OSCAR::normalize(" Bob  Smith "), "bobsmith");
    EXPECT_EQ(OSCAR::normalize("a\tB"), "a\tb");
    // A name of spaces alone gives an empty key, so code that looks names up must cope with one.
    EXPECT_EQ(OSCAR::normalize("   "), "");
    EXPECT_EQ((OSCARBuddy{.name = "Bob Smith"}.key()), "bobsmith");
}

TEST(OSCARConstants, UUIDBytes) {
    EXPECT_EQ(OSCAR::uuid(OSCAR::unicodeCapability),
              test::hex("09 46 13 4E 4C 7F 11 D1 82 22 44 45 53 54 00 00"));
    // Two characters make one byte, and a pair that is not hex becomes zero instead of failing:
    // "zz01" gives 00 01.
    EXPECT_EQ(OSCAR::uuid("zz01"), test::hex("00 01"));
    EXPECT_EQ(OSCAR::capabilities().size(), 1u);
}

TEST(OSCARConstants, ErrorSentences) {
    // The table is part of each case because a code means different things in each: 3 is an
    // unlisted login error but "too fast" for a message. Codes without a sentence fall back to one
    // that quotes the number.
    const struct {
        std::string (*table)(uint16_t);
        uint16_t code;
        std::string_view text;
    } cases[] = {
        {OSCAR::loginError, 5, "That screen name or password isn't right."},
        {OSCAR::loginError, 9, "That account isn't active."},
        {OSCAR::loginError, 34, "That account is suspended."},
        {OSCAR::loginError, 29, "You've connected too often. Wait a few minutes and try again."},
        {OSCAR::loginError, 25, "That account has been warned too much to sign on right now."},
        {OSCAR::loginError, 28, "The server says this client is too old."},
        {OSCAR::loginError, 3, "The server wouldn't let you sign on (error 3)."},
        {OSCAR::loginError, 0, "The server wouldn't let you sign on (error 0)."},
        {OSCAR::disconnectReason, 1, "You signed on from somewhere else."},
        {OSCAR::disconnectReason, 0, "The server signed you off (code 0)."},
        {OSCAR::messageError, 3, "You're sending too fast. Slow down."},
        {OSCAR::messageError, 4, "They're not signed on."},
        {OSCAR::messageError, 10, "They're not accepting messages."},
        {OSCAR::messageError, 14, "The server couldn't read that message."},
        {OSCAR::messageError, 16, "You've blocked them."},
        {OSCAR::messageError, 17, "Your warning level is too high to send that."},
        {OSCAR::messageError, 18, "Their warning level is too high to receive it."},
        {OSCAR::messageError, 19, "They're unavailable right now."},
        {OSCAR::messageError, 1, "The server refused it (error 1)."},
        {OSCAR::messageError, 20, "The server refused it (error 20)."},
        {OSCAR::messageError, 7, "The server refused it (error 7)."},
        {OSCAR::messageError, 15, "The server refused it (error 15)."},
    };
    for (const auto& c : cases) {
        // The code is printed on failure, since the loop has one assertion for all cases.
        EXPECT_EQ(c.table(c.code), c.text) << c.code;
    }
}

TEST(AIMValues, TypingMissesAndEvents) {
    EXPECT_EQ(typingFromRaw(0), OSCARTyping::none);
    EXPECT_EQ(typingFromRaw(2), OSCARTyping::typing);
    // A raw value outside the known ones gives an empty optional, not a default state.
    EXPECT_FALSE(typingFromRaw(3));
    EXPECT_EQ(OSCARMiss::kindFrom("malformed"), OSCARMiss::Kind::malformed);
    EXPECT_FALSE(OSCARMiss::kindFrom("Unhandled"));
    EXPECT_EQ(OSCARMiss::snac(4, 7), "0x04/0x07");
    EXPECT_EQ(OSCARMiss::snac(0x13, 0x0E), "0x13/0x0E");
    EXPECT_EQ(OSCARMiss::flap(3), "flap 0x03");
    // No reason and an empty reason must stay distinct events.
    EXPECT_NE(OSCAREvent(OSCAREvent::SignedOff{std::nullopt}), OSCAREvent(OSCAREvent::SignedOff{""}));
    EXPECT_NE(OSCAREvent(OSCAREvent::Sent{1, true}), OSCAREvent(OSCAREvent::Sent{1, false}));
}

} // namespace
} // namespace velmorin
