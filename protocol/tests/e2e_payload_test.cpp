/*
 * Pins the exact bytes a payload encodes to, then decodes those bytes and expects an equal
 * payload. A table of cases covers text, control and style. The remaining tests cover refused
 * input and optional fields.
 */
#include "protocol/records/encryption/e2e_payload.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(E2EPayload, EncodedIsCompactSortedAndRawUtf8) {
    struct Case {
        const char* what;
        E2EPayload payload;
        std::string bytes;
    };
    const Case cases[] = {
        {"text only", {.text = "hi"}, R"({"text":"hi"})"},
        {"slash and non-ASCII",
         {.text = "a/b caf\xC3\xA9 \xF0\x9F\xA6\x8A"},
         "{\"text\":\"a/b caf\xC3\xA9 \xF0\x9F\xA6\x8A\"}"},
        {"escapes", {.text = "\"q\" \\ \n\x01"}, R"({"text":"\"q\" \\ \n\u0001"})"},
        {"asking control",
         {.text = "", .control = E2EControl{.wantsHistoryKey = "D2", .name = "Laptop"}},
         R"({"control":{"name":"Laptop","wantsHistoryKey":"D2"},"text":""})"},
        {"approving control",
         {.text = "", .control = E2EControl{.historyKey = "a2V5", .forDevice = "D2"}},
         R"({"control":{"for":"D2","historyKey":"a2V5"},"text":""})"},
        {"style with spans",
         {.text = "hello",
          .style =
              TextStyle{.font = "mono",
                        .color = "#ff0000",
                        .spans =
                            std::vector<TextStyle::Span>{{.from = 0, .to = 2, .back = "#00ff00"},
                                                         {.from = 1, .to = 5, .color = "x", .size = "big"}}}},
         R"({"style":{"color":"#ff0000","font":"mono","spans":[{"back":"#00ff00","from":0,"to":2},)"
         R"({"color":"x","from":1,"size":"big","to":5}]},"text":"hello"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.payload.encoded(), c.bytes) << c.what;
        // Encoding twice must give identical bytes, since a commitment is computed over the bytes
        // and not over the fields.
        EXPECT_EQ(c.payload.encoded(), c.payload.encoded()) << c.what;
        EXPECT_TRUE(decodeRecord<E2EPayload>(nlohmann::json::parse(c.bytes)) == c.payload) << c.what;
    }
}

TEST(E2EPayload, EncodingRefusesTextThatIsNotUtf8) {
    // The byte 0xFF occurs nowhere in valid UTF-8, so encoding throws and does not replace it.
    EXPECT_THROW((E2EPayload{.text = "\xFF"}.encoded()), EncodeError);
    // Text is required even when another part is present; a payload with only a control still
    // carries an empty text.
    EXPECT_THROW(decodeRecord<E2EPayload>(nlohmann::json::parse(R"({"style":{}})")), DecodeError);
}

VELMORIN_ROUND_TRIP(E2EControl, R"({"historyKey":"a2V5","for":"D2","wantsHistoryKey":"D3","name":"n"})");
VELMORIN_ROUND_TRIP(E2EPayload, R"({"text":"","control":{}})");

} // namespace
} // namespace velmorin
