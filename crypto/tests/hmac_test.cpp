/*
 * Checks HMAC-SHA256 in its three forms against known tags: the one-shot function, the incremental
 * HmacSha256 object and the verifying function. The incremental form must not depend on how the
 * message is cut, and verification must insist on the full 32-byte tag.
 */
#include "crypto/mac/hmac.hpp"

#include "crypto/tests/test_support.hpp"

#include <gtest/gtest.h>

namespace velmorin::crypto {
namespace {

using testing::counting;
using testing::fromHex;
using testing::repeated;
using testing::text;

struct HmacCase {
    const char* name;
    Bytes key;
    Bytes message;
    const char* tag;
};

// RFC 4231 test cases 1-4, 6 and 7 (case 5 only exercises truncation), plus the empty key and message.
TEST(HmacSha256, KnownAnswers) {
    // SHA-256 works on 64-byte blocks: keys of 20, 4 and 25 bytes are padded to that size, while
    // the 131-byte keys are longer and get hashed first, which is a separate path through HMAC.
    const HmacCase cases[] = {
        {"rfc4231 1", repeated(0x0b, 20), text("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"rfc4231 2", text("Jefe"), text("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"rfc4231 3", repeated(0xaa, 20), repeated(0xdd, 50),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"rfc4231 4", counting(0x01, 25), repeated(0xcd, 50),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"rfc4231 6", repeated(0xaa, 131), text("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"rfc4231 7", repeated(0xaa, 131),
         text("This is a test using a larger than block-size key and a larger than block-size data. The key "
              "needs "
              "to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        {"empty key and message", {}, {}, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexEncode(hmacSha256(c.key, c.message)), c.tag);
        EXPECT_TRUE(hmacSha256Verify(c.key, c.message, fromHex(c.tag)));
    }
}

TEST(HmacSha256, IncrementalMatchesOneShotAndRestartsAfterFinish) {
    const Bytes key = repeated(0x0b, 20);
    HmacSha256 mac(key);
    mac.update(asBytes("Hi "));
    // An empty update adds nothing, so the tag is still that of "Hi There".
    mac.update({});
    mac.update(asBytes("There"));
    EXPECT_EQ(hexEncode(mac.finish()), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // The same object now computes a fresh tag under the same key.
    mac.update(asBytes("Hi There"));
    // Equality with the first tag shows that finish left no old message bytes behind and kept the
    // key.
    EXPECT_EQ(hexEncode(mac.finish()), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
}

TEST(HmacSha256, VerifyRejectsAlteredAndTruncatedTags) {
    const Bytes key = repeated(0x0b, 20);
    const auto message = asBytes("Hi There");
    Bytes tag = fromHex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // The first 16 bytes are correct, yet a shortened tag is refused; so is an empty one, which
    // has no byte that could differ.
    EXPECT_FALSE(hmacSha256Verify(key, message, ByteView(tag).first(16)));
    EXPECT_FALSE(hmacSha256Verify(key, message, {}));
    // Changes just the last byte, which a comparison ending early would miss.
    tag[31] ^= 0x01;
    EXPECT_FALSE(hmacSha256Verify(key, message, tag));
}

} // namespace
} // namespace velmorin::crypto
