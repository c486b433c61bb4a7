/*
 * Feeds frames from both directions to the dissector check: those a session writes while it is
 * driven through its calls, and those the harness's scripted server sends. The session's outputs
 * pass through Capture, which keeps only the bytes of sent frames.
 */
#include "oscar/tests/oscar_harness.hpp"
#include "testing/aim/dissector_check.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace test;

TEST(OSCARDissector, SignOnMessagesPresenceAndInfoFramesDissect) {
    OSCARSession session{testAccount(), testClient(), countingRandom()};
    // Set before signing on, so that the sign-on itself has this state to send.
    session.setAway("away for now");
    session.setProfile("caf\xC3\xA9 profile");
    session.setInvisible(true);
    Capture capture;
    capture.add(signOn(session, {{"Pals", 7, 0, 1, {}}, {"Ann", 7, 3, 0, {}}}));
    capture.add(session.sendIM("Ann", "hello <b>there</b>").outputs);
    // Mixes characters that fit in one byte with an emoji that takes two UTF-16 units.
    capture.add(session.sendIM("Someone", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80").outputs);
    capture.add(session.setTyping("Ann", OSCARTyping::typing));
    capture.add(session.setAway("back soon"));
    capture.add(session.setAway(std::nullopt));
    capture.add(session.setIdle(session.now() - std::chrono::minutes(5)));
    capture.add(session.setInvisible(false));
    capture.add(session.fetchInfo("Ann"));
    capture.add(session.fetchAwayMessage("Ann"));
    capture.add(session.keepAlive());
    capture.add(session.signOff());
    expectDissectsCleanly(capture.clientFrames, "part1");
}

TEST(OSCARDissector, CannedServerFramesDissect) {
    const SignOnScript script = signOnScript({{"Pals", 7, 0, 1, {}}, {"Ann", 7, 3, 0, {}}}, allFoodGroups());
    // The frames keep connection order: authorizer first, then BOS.
    std::vector<Bytes> frames = script.authorizer;
    frames.insert(frames.end(), script.bos.begin(), script.bos.end());
    expectDissectsCleanly(frames, "server", Sender::server);
}

} // namespace
} // namespace velmorin
