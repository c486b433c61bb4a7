// Lines from the server that fail to decode: the reason logged says why without the line's content,
// and a flood of them is capped per minute.
#include "clientkit/session/undecodable_line_log.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

// Hands back the error that decoding the line throws. A line that decodes after all is recorded as
// a failure without stopping the test, because a function that returns a value can't use gtest's
// fatal checks; the error returned then is only a filler.
FrameError failureOf(std::string_view line) {
    try {
        LineCodec::decodeServerFrame(line);
    } catch (const FrameError& error) {
        return error;
    }
    ADD_FAILURE() << "decoded: " << line;
    return FrameError::malformed(std::nullopt, "");
}

TEST(UndecodableLineLog, TheReasonSaysWhyButHoldsNothingTheServerWrote) {
    struct Case {
        std::string line;
        std::string reason;
    };
    // The word "secret" sits in a different place from case to case: broken JSON, a tag, a value,
    // a key. An unknown message name is quoted when it is a plain word like "frobnicate", but not
    // when it has spaces and a comma.
    const Case cases[] = {
        {"{not json secret", "not a JSON object"},
        {R"({"pong":{},"re":"secret"})", "a tag that is not a whole number"},
        {R"({"pong":{},"said":{"secret":1}})", "not exactly one message name"},
        {R"({"frobnicate":{}})", "unknown message \"frobnicate\""},
        {R"({"a secret, with spaces":{}})", "an unknown message"},
        {R"({"im":{"text":"secret"}})", "im: missing \"from\""},
        {R"({"im":{"from":7,"text":"secret"}})", "im: a field of the wrong type"},
        {R"({"buddies":{"list":[{"name":"x","status":"secret","avatar":""}]}})", "buddies: an invalid value"},
        // A path through a map passes a key the server chose.
        {R"({"roomPeople":{"room":"r","people":{"coOwners":[],"allowed":[],"removed":{"secret":"x"}}}})",
         "roomPeople: a field of the wrong type"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        const std::string reason = UndecodableLineLog::reason(failureOf(test.line));
        EXPECT_EQ(reason, test.reason);
        EXPECT_EQ(reason.find("secret"), std::string::npos);
    }
}

TEST(UndecodableLineLog, AFloodIsCappedPerMinuteAndTheRestCounted) {
    std::vector<std::string> written;
    UndecodableLineLog log([&](std::string_view line) { written.emplace_back(line); });
    const FrameError tagged = failureOf(R"({"pong":5,"re":42})");

    for (int i = 0; i < 25; ++i) {
        log.note(tagged, 18, 1s);
    }
    // The notice that logging stops is part of the last line allowed, not a line of its own, so
    // the total is exactly the limit.
    ASSERT_EQ(written.size(), std::size_t(UndecodableLineLog::perMinute));
    EXPECT_EQ(written.front(),
              "dropped a line from the server that couldn't be decoded (18 bytes, tag 42): pong: a "
              "field of the wrong type");
    EXPECT_NE(written.back().find("no more of these are logged this minute"), std::string::npos);

    // The minute runs from the first note at 1s, so 60s is 59 seconds into it and 61s opens the
    // next.
    log.note(tagged, 18, 60s); // still the same minute
    EXPECT_EQ(written.size(), std::size_t(UndecodableLineLog::perMinute));
    // The new minute writes two lines: first the count of what was held back, then this one. There
    // were 26 notes before it, 25 in the loop and one at 60s; 10 were logged, which leaves 16.
    log.note(failureOf("{"), 1, 61s);
    ASSERT_EQ(written.size(), std::size_t(UndecodableLineLog::perMinute + 2));
    EXPECT_EQ(written[written.size() - 2],
              "16 more lines from the server that couldn't be decoded were not logged");
    EXPECT_EQ(written.back(),
              "dropped a line from the server that couldn't be decoded (1 bytes): not a JSON object");
}

} // namespace
} // namespace velmorin
