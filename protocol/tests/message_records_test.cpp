// Offline messages, reported lines and IM history.
#include "protocol/records/messages/history_im.hpp"
#include "protocol/records/messages/im_read.hpp"
#include "protocol/records/messages/offline_message.hpp"
#include "protocol/records/messages/report_reason.hpp"
#include "protocol/records/messages/reported_line.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Checks the JSON forms of offline messages, reported lines, IM history and read marks, and the
// words for report reasons. The macro lines give sample texts with and without the optional
// members; the tests then decode damaged or oversized input to show what is refused and what
// passes. No state is shared between them.
VELMORIN_ROUND_TRIP(OfflineMessage, R"json({"id":"o1","from":"bo","text":"hi","at":5})json");
VELMORIN_ROUND_TRIP(OfflineMessage, R"json({"id":"o2","from":"bo","text":"hey","at":6,"fromNumber":3,
    "formerly":{"name":"bob2","number":9},"style":{"color":"#112233","spans":[{"from":0,"to":3,"back":"#ffff00"}]},
    "action":{"label":"Play","url":"https://g.example/1","app":"games"}})json");
VELMORIN_ROUND_TRIP(ReportedLine, R"json({"from":"bo","text":"rude","at":7,"proof":{"id":"m","at":7,
    "payload":"cA==","key":"aw==","commitment":"Yw==","stamp":"cw=="},"verified":false})json");
// Only from and text are needed, and text may be empty; at, proof and verified may all be left
// out.
VELMORIN_ROUND_TRIP(ReportedLine, R"json({"from":"bo","text":""})json");
VELMORIN_ROUND_TRIP(HistoryIM, R"json({"id":"h1","at":1,"from":"ada","fromNumber":7,"to":"bo","toNumber":3,
    "text":"yo","style":{"font":"mono"},"action":{"label":"Open","url":"https://x.example","app":"velmorin"}})json");
VELMORIN_ROUND_TRIP(IMRead, R"json({"with":"bo","withNumber":3,"through":1700000000000})json");

// The second text has its time as the string "5", which is refused like a missing one: strings are
// not turned into numbers.
TEST(MessageRecords, OfflineMessageNeedsItsTime) {
    for (const char* json : {R"json({"id":"o","from":"b","text":"t"})json",
                             R"json({"id":"o","from":"b","text":"t","at":"5"})json"}) {
        EXPECT_THROW(decodeRecord<OfflineMessage>(nlohmann::json::parse(json)), DecodeError) << json;
    }
    // One bad element fails the whole list.
    EXPECT_THROW(
        decodeValue<std::vector<OfflineMessage>>(nlohmann::json::parse(
            R"json([{"id":"o","from":"b","text":"t","at":1},{"id":"p","from":"b","text":"t"}])json")),
        DecodeError);
}

TEST(MessageRecords, ReportReasonWords) {
    const auto reasons = allWords<ReportReason>();
    ASSERT_EQ(reasons.size(), 5u);
    EXPECT_EQ(wordOf(reasons.front()), "spam");
    EXPECT_EQ(wordOf(reasons.back()), "other");
    for (ReportReason reason : reasons) {
        // Goes through the JSON form and back for each reason, so two reasons sharing a word would
        // be noticed.
        EXPECT_EQ(decodeValue<ReportReason>(encodeValue(reason)), reason);
    }
    // The same unknown word gives an empty result from fromWord but an exception from decodeValue.
    for (const char* word : {"Spam", "abuse", ""}) {
        EXPECT_FALSE(fromWord<ReportReason>(word)) << word;
        EXPECT_THROW(decodeValue<ReportReason>(nlohmann::json(word)), DecodeError) << word;
    }
}

// Decoding accepts 51 lines of 1001 characters each, so code that wants to limit the number or
// length of lines has to check after decoding.
TEST(MessageRecords, EvidenceLimitsAreNotPartOfDecoding) {
    nlohmann::json lines = nlohmann::json::array();
    for (int i = 0; i < 51; ++i) {
        // The JSON library reads a list of pairs that each begin with a string as an object, so
        // this appends one object with two members.
        lines.push_back({{"from", "bo"}, {"text", std::string(1001, 'x')}});
    }
    EXPECT_EQ(decodeValue<std::vector<ReportedLine>>(lines).size(), 51u);
}

TEST(MessageRecords, HistoryImNeedsBothNumbers) {
    auto json = nlohmann::json::parse(
        R"json({"id":"h","at":1,"from":"a","fromNumber":1,"to":"b","toNumber":2,"text":""})json");
    // Shows that the text is accepted while complete, so the exception below can only come from
    // the erased toNumber.
    EXPECT_NO_THROW(decodeRecord<HistoryIM>(json));
    json.erase("toNumber");
    EXPECT_THROW(decodeRecord<HistoryIM>(json), DecodeError);
}

} // namespace
} // namespace velmorin
