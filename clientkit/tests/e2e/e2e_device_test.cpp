// Device state: a new device's prekeys, rotation by age, the one-time list and its limit, prekey ids at the
// end of their range, and what a publication carries.
#include "clientkit/e2e/device/e2e_device.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"
#include "crypto/encoding/base64.hpp"

#include <limits>

namespace velmorin {
namespace {

using namespace e2etest;

constexpr double day = 86400;
const E2EDate t0 = E2EDate::fromUnixSeconds(1.7e9);

std::vector<uint32_t> ids(const std::vector<E2EDevice::Prekey>& prekeys) {
    std::vector<uint32_t> out;
    for (const auto& prekey : prekeys) {
        out.push_back(prekey.id);
    }
    return out;
}

TEST(E2EDevice, NewDevice) {
    const E2EDevice device = E2EDevice::make("DEV-A", t0);
    EXPECT_EQ(ids(device.signedPrekeys), std::vector<uint32_t>{1});
    ASSERT_EQ(device.oneTimePrekeys.size(), 50u);
    EXPECT_EQ(device.oneTimePrekeys.front().id, 2u);
    EXPECT_EQ(device.oneTimePrekeys.back().id, 51u);
    EXPECT_EQ(device.nextPrekey, 52u);
    ASSERT_TRUE(device.looked);
    EXPECT_TRUE(device.looked->empty());
    EXPECT_EQ(device.identityPublic().size(), 1984u);
    E2EDevice damaged = device;
    damaged.quantumIdentityKey.pop_back();
    EXPECT_TRUE(damaged.identityPublic().empty());
}

TEST(E2EDevice, RotationByAge) {
    E2EDevice device = E2EDevice::make("DEV-A", t0);
    EXPECT_FALSE(device.rotateSignedPrekey(t0 + (7 * day - 3600)));
    EXPECT_EQ(device.signedPrekeys.size(), 1u);
    EXPECT_TRUE(device.rotateSignedPrekey(t0 + 7 * day));
    EXPECT_EQ(ids(device.signedPrekeys), (std::vector<uint32_t>{1, 52}));
    // The first is exactly 30 days old: kept; a second later it goes.
    EXPECT_TRUE(device.rotateSignedPrekey(t0 + 30 * day));
    EXPECT_EQ(ids(device.signedPrekeys), (std::vector<uint32_t>{1, 52, 53}));
    EXPECT_FALSE(device.rotateSignedPrekey(t0 + 30 * day + 1));
    EXPECT_EQ(ids(device.signedPrekeys), (std::vector<uint32_t>{52, 53}));
    // All too old: all dropped and a new one made.
    EXPECT_TRUE(device.rotateSignedPrekey(t0 + 100 * day));
    EXPECT_EQ(ids(device.signedPrekeys), std::vector<uint32_t>{54});
}

TEST(E2EDevice, OneTimePrekeysKeepTheNewest200) {
    E2EDevice device = E2EDevice::make("DEV-A", t0);
    device.makeOneTimePrekeys(130, t0);
    ASSERT_EQ(device.oneTimePrekeys.size(), 180u);
    device.makeOneTimePrekeys(E2EDevice::oneTimeBatch, t0);
    ASSERT_EQ(device.oneTimePrekeys.size(), 200u);
    EXPECT_EQ(device.oneTimePrekeys.front().id, 32u) << "the 30 oldest went";
    EXPECT_EQ(device.oneTimePrekeys.back().id, 231u);
}

// Ids restart at 1 after the end of their range; an id still held must not be given out again, or a start
// naming it would find the wrong key.
TEST(E2EDevice, PrekeyIdsWrapPastHeldIds) {
    E2EDevice device = E2EDevice::make("DEV-A", t0);
    device.nextPrekey = std::numeric_limits<uint32_t>::max();
    device.makeOneTimePrekeys(3, t0);
    // 1 (the signed prekey) and 2 to 51 (one-time prekeys) are still held.
    EXPECT_EQ(ids(std::vector(device.oneTimePrekeys.end() - 3, device.oneTimePrekeys.end())),
              (std::vector<uint32_t>{std::numeric_limits<uint32_t>::max(), 52, 53}));
    EXPECT_EQ(device.nextPrekey, 54u);
}

TEST(E2EDevice, Publication) {
    E2EDevice device = E2EDevice::make("DEV-A", t0);
    const E2EPublish all = device.publication("Desk", "linux");
    EXPECT_EQ(all.device, "DEV-A");
    EXPECT_EQ(all.platform, "linux");
    EXPECT_EQ(*crypto::base64Decode(all.identity), device.identityPublic());
    ASSERT_TRUE(all.oneTimePrekeys);
    EXPECT_EQ(all.oneTimePrekeys->size(), 50u);
    EXPECT_FALSE(all.oneTimePrekeys->front().signature);
    const crypto::Bytes key = *crypto::base64Decode(all.signedPrekey.key);
    EXPECT_EQ(key.size(), 1216u);
    EXPECT_TRUE(E2EIdentity::isValid(*crypto::base64Decode(*all.signedPrekey.signature),
                                     prekeyMessage(all.signedPrekey.id, key), device.identityPublic()));
    device.makeOneTimePrekeys(50, t0);
    const auto newest = device.publication("Desk", std::nullopt, 50);
    ASSERT_EQ(newest.oneTimePrekeys->size(), 50u);
    EXPECT_EQ(newest.oneTimePrekeys->front().id, 52u);
    EXPECT_EQ(device.publication("Desk", std::nullopt, 500).oneTimePrekeys->size(), 100u);
    EXPECT_TRUE(device.publication("Desk", std::nullopt, 0).oneTimePrekeys->empty());
}

} // namespace
} // namespace velmorin
