/*
 * Checks the two decisions made about a history key control message: whether the key inside is
 * applied on this device, and whether another device's wish for the key is offered for approval.
 * Both depend on the sender's account number and on the device named in the control.
 */
#include "crypto/encoding/base64.hpp"
#include "protocol/records/encryption/history_key_control.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

constexpr int64_t own = 77;
constexpr std::string_view thisDevice = "D1";

// The name stays ada whatever the number, so a message from another account can be told apart by
// its number alone.
E2EMessage from(int64_t number) {
    return E2EMessage{.id = "m", .from = "ada", .fromNumber = number, .to = "ada"};
}

TEST(HistoryKeyControl, KeyIsAppliedOnlyFromTheOwnAccountForThisDevice) {
    const crypto::Bytes key(32, 0xAB);
    const std::string text = crypto::base64Encode(key);
    struct Case {
        const char* what;
        int64_t sender;
        E2EControl control;
        bool applied;
    };
    // A key counts when it decodes strictly to exactly 32 bytes, hence the 31 and 33; leaving out
    // forDevice addresses any device of the account.
    const Case cases[] = {
        {"for this device", own, {.historyKey = text, .forDevice = "D1"}, true},
        {"for any device", own, {.historyKey = text}, true},
        {"from another account", own + 1, {.historyKey = text, .forDevice = "D1"}, false},
        {"for another device", own, {.historyKey = text, .forDevice = "D2"}, false},
        {"31 bytes", own, {.historyKey = crypto::base64Encode(crypto::Bytes(31, 1))}, false},
        {"33 bytes", own, {.historyKey = crypto::base64Encode(crypto::Bytes(33, 1))}, false},
        {"not strict base64", own, {.historyKey = text + "\n"}, false},
        {"no key", own, {.forDevice = "D1"}, false},
    };
    for (const Case& c : cases) {
        const auto applied = HistoryKeyControl::keyToApply(from(c.sender), c.control, own, thisDevice);
        ASSERT_EQ(applied.has_value(), c.applied) << c.what;
        if (applied) {
            EXPECT_TRUE(std::equal(key.begin(), key.end(), applied->view().begin())) << c.what;
        }
    }
}

TEST(HistoryKeyControl, ApprovalIsOfferedOnlyForAnotherOwnDevice) {
    const auto named = HistoryKeyControl::approvalRequest(
        from(own), {.wantsHistoryKey = "D2", .name = "Laptop"}, own, thisDevice);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->device, "D2");
    EXPECT_EQ(named->name, "Laptop");
    // A request without a name still goes through, with a general name filled in.
    EXPECT_EQ(HistoryKeyControl::approvalRequest(from(own), {.wantsHistoryKey = "D2"}, own, thisDevice)->name,
              "another device");
    EXPECT_FALSE(
        HistoryKeyControl::approvalRequest(from(own + 1), {.wantsHistoryKey = "D2"}, own, thisDevice));
    // This device's own ID makes no request to approve, and neither does a control that has a name
    // but no wantsHistoryKey.
    EXPECT_FALSE(HistoryKeyControl::approvalRequest(from(own), {.wantsHistoryKey = "D1"}, own, thisDevice));
    EXPECT_FALSE(HistoryKeyControl::approvalRequest(from(own), {.name = "Laptop"}, own, thisDevice));
}

} // namespace
} // namespace velmorin
