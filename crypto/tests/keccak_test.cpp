/*
 * Compares the project's SHA-3 and SHAKE code with OpenSSL, over input lengths on both sides of
 * the block boundaries. patternBytes makes the input, openSslDigest supplies the expected output,
 * and pieceWise drives the incremental sponges with irregular cuts. The last test fixes the order
 * of calls: absorb first, then squeeze, and a fixed-length digest is taken once.
 */
#include "crypto/hash/keccak.hpp"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmorin::crypto {
namespace {

// Gives 7, 38, 69 and so on modulo 256; 31 is odd, so the sequence repeats only after 256 bytes
// and neighbouring blocks differ.
Bytes patternBytes(std::size_t count) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    return out;
}

Bytes openSslDigest(const EVP_MD* md, ByteView data, std::size_t outputBytes) {
    Bytes out(outputBytes);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool ok = context != nullptr && EVP_DigestInit_ex(context, md, nullptr) == 1 &&
              EVP_DigestUpdate(context, data.data(), data.size()) == 1;
    // An extendable-output function must be finished with the requested length. A fixed digest
    // reports its own length, which has to equal outputBytes.
    if (ok && (EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF) != 0) {
        ok = EVP_DigestFinalXOF(context, out.data(), out.size()) == 1;
    } else if (ok) {
        unsigned int length = 0;
        ok = EVP_DigestFinal_ex(context, out.data(), &length) == 1 && length == outputBytes;
    }
    // Freed before the throw so that a failure does not leak the context; a null context is
    // accepted here.
    EVP_MD_CTX_free(context);
    if (!ok) {
        throw std::runtime_error("OpenSSL digest failed");
    }
    return out;
}

// Feeds the sponge in uneven pieces and squeezes in uneven pieces, so block and lane boundaries fall
// everywhere; the result must not depend on how the input and output were cut.
template <class Sponge> Bytes pieceWise(ByteView data, std::size_t outputBytes) {
    Sponge sponge;
    std::size_t step = 1;
    // at advances by the old step before step changes, giving cuts of 1, 4, 13, 6, 2 and so on,
    // between 1 and 17 bytes; std::min trims the last.
    for (std::size_t at = 0; at < data.size(); at += step, step = step * 3 % 17 + 1) {
        sponge.absorb(data.subspan(at, std::min(step, data.size() - at)));
    }
    Bytes out(outputBytes);
    step = 5;
    for (std::size_t at = 0; at < out.size(); at += step, step = step * 7 % 23 + 1) {
        sponge.squeeze(std::span(out).subspan(at, std::min(step, out.size() - at)));
    }
    return out;
}

TEST(Keccak, MatchesOpenSslAcrossBlockBoundaries) {
    // The block sizes are 72 bytes for SHA3-512, 136 for SHA3-256 and SHAKE256, and 168 for
    // SHAKE128; the list has each of them with its two neighbours.
    for (std::size_t length : {0, 1, 7, 8, 71, 72, 73, 135, 136, 137, 167, 168, 169, 500, 1000}) {
        const Bytes data = patternBytes(length);
        SCOPED_TRACE(length);
        const auto digest256 = sha3_256({data});
        EXPECT_EQ(Bytes(digest256.begin(), digest256.end()), openSslDigest(EVP_sha3_256(), data, 32));
        const auto digest512 = sha3_512({data});
        EXPECT_EQ(Bytes(digest512.begin(), digest512.end()), openSslDigest(EVP_sha3_512(), data, 64));
        EXPECT_EQ(shake128({data}, 500), openSslDigest(EVP_shake128(), data, 500));
        EXPECT_EQ(shake256({data}, 500), openSslDigest(EVP_shake256(), data, 500));
        EXPECT_EQ(pieceWise<Shake128>(data, 777), openSslDigest(EVP_shake128(), data, 777));
        EXPECT_EQ(pieceWise<Shake256>(data, 777), openSslDigest(EVP_shake256(), data, 777));
    }
}

TEST(Keccak, OneShotConcatenatesItsPieces) {
    const Bytes data = patternBytes(300);
    const ByteView view(data);
    EXPECT_EQ(shake256({view.first(100), view.subspan(100, 1), view.subspan(101)}, 64), shake256({data}, 64));
    EXPECT_EQ(sha3_256({view.first(136), view.subspan(136)}), sha3_256({data}));
}

TEST(Keccak, MisuseThrows) {
    Shake128 shake;
    Bytes out(4);
    shake.squeeze(out);
    EXPECT_THROW(shake.absorb(out), std::logic_error);
    Sha3_256 hash;
    hash.digest();
    EXPECT_THROW(hash.digest(), std::logic_error);
}

} // namespace
} // namespace velmorin::crypto
