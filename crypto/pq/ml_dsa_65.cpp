/*
 * Generates keys, signs and verifies for a lattice signature over 256-coefficient polynomials
 * modulo q. Short seeds are stretched through SHAKE into the public matrix, the secrets and the
 * mask of each signing attempt. Signing repeats mask, commitment, challenge and response until the
 * norm and hint checks pass; verification rebuilds the commitment from response and hints and
 * compares challenge hashes. Products need both operands in the transform domain, while packing,
 * rounding and norm checks work on normal-domain coefficients, so the order of transforms matters.
 */
#include "crypto/pq/ml_dsa_65.hpp"

#include "crypto/crypto_error.hpp"
#include "crypto/hash/keccak.hpp"
#include "crypto/pq/bit_packing.hpp"
#include "crypto/pq/input_checks.hpp"
#include "crypto/pq/ml_dsa_arithmetic.hpp"
#include "crypto/random/secure_random.hpp"
#include "crypto/util/constant_time.hpp"

namespace velmorin::crypto {
namespace {

using namespace lattice::dsa;

constexpr std::size_t k = 6;
constexpr std::size_t l = 5;
constexpr int32_t eta = 4;
constexpr int32_t tau = 49;
// The largest magnitude a coefficient of c·s1 or c·s2 can reach: 49 terms of at most 4 each, so
// 196.
constexpr int32_t beta = tau * eta;
constexpr int32_t gamma1 = 1 << 19;
constexpr std::size_t omega = 55;
constexpr unsigned droppedBits = 13;
constexpr std::size_t challengeBytes = 48;

constexpr std::size_t t1PolyBytes = n * 10 / 8;
constexpr std::size_t etaPolyBytes = n * 4 / 8;
constexpr std::size_t t0PolyBytes = n * droppedBits / 8;
constexpr std::size_t zPolyBytes = n * 20 / 8;
constexpr std::size_t w1PolyBytes = n * 4 / 8;

// The sums are 32 + 6 · 320 = 1952, 128 + 11 · 128 + 6 · 416 = 4032 and 48 + 5 · 640 + 55 + 6 =
// 3309; a parameter changed alone stops the build here.
static_assert(MlDsa65::publicKeyBytes == 32 + k * t1PolyBytes);
static_assert(MlDsa65::secretKeyBytes == 128 + (l + k) * etaPolyBytes + k * t0PolyBytes);
static_assert(MlDsa65::signatureBytes == challengeBytes + l * zPolyBytes + omega + k);

template <std::size_t Size> using PolyVector = std::array<Poly, Size>;
using Matrix = std::array<PolyVector<l>, k>;

// A[r][s] in the transform domain from SHAKE128(ρ ‖ s ‖ r), by rejection of 23-bit values ≥ q.
Matrix expandMatrix(ByteView rho) {
    Matrix a{};
    std::array<uint8_t, Shake128::rateBytes> block{};
    for (std::size_t r = 0; r < k; ++r) {
        for (std::size_t s = 0; s < l; ++s) {
            Shake128 xof;
            const std::array<uint8_t, 2> indexes = {static_cast<uint8_t>(s), static_cast<uint8_t>(r)};
            xof.absorb(rho).absorb(indexes);
            std::size_t count = 0;
            while (count < n) {
                xof.squeeze(block);
                for (std::size_t at = 0; at + 3 <= block.size() && count < n; at += 3) {
                    // Dropping the top bit of the third byte leaves 23 bits, just enough to cover
                    // q: the bytes FF FF 7F read as 8388607 and are rejected.
                    const int32_t value = block[at] | (block[at + 1] << 8) | ((block[at + 2] & 0x7f) << 16);
                    if (value < q) {
                        a[r][s][count++] = value;
                    }
                }
            }
        }
    }
    return a;
}

// Coefficients in [−η, η] from SHAKE256(ρ′ ‖ index), by rejection of half-bytes above 2η.
Poly sampleBounded(ByteView seed, uint16_t index) {
    Shake256 xof;
    const std::array<uint8_t, 2> indexBytes = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
    xof.absorb(seed).absorb(indexBytes);
    Poly result{};
    std::array<uint8_t, Shake256::rateBytes> block{};
    std::size_t count = 0;
    while (count < n) {
        xof.squeeze(block);
        for (std::size_t at = 0; at < block.size() && count < n; ++at) {
            for (int32_t half : {block[at] & 0x0f, block[at] >> 4}) {
                // Nine of the sixteen half-byte values pass: 0 becomes 4, 8 becomes −4 (stored as
                // q − 4), and 9 to 15 are skipped. The count is tested again because the low half
                // may have filled the last slot.
                if (half <= 2 * eta && count < n) {
                    result[count++] = freeze(eta - half);
                }
            }
        }
    }
    secureWipe(block);
    return result;
}

// The mask vector y for attempt κ: coefficients in (−γ1, γ1], centred.
PolyVector<l> expandMask(ByteView seed, uint16_t kappa) {
    PolyVector<l> y{};
    std::array<uint8_t, zPolyBytes> bytes{};
    for (std::size_t r = 0; r < l; ++r) {
        // One attempt uses the indexes κ to κ + 4, so the caller has to advance κ by l to get a
        // fresh mask.
        const auto index = static_cast<uint16_t>(kappa + r);
        const std::array<uint8_t, 2> indexBytes = {static_cast<uint8_t>(index),
                                                   static_cast<uint8_t>(index >> 8)};
        Shake256 xof;
        xof.absorb(seed).absorb(indexBytes);
        xof.squeeze(bytes);
        lattice::unpackBits(bytes, 20, y[r]);
        for (int32_t& coefficient : y[r]) {
            // The 20-bit value 0 maps to γ1 = 524288 and 1048575 maps to −524287. The result stays
            // signed, which ntt accepts.
            coefficient = gamma1 - coefficient;
        }
    }
    secureWipe(bytes);
    return y;
}

// The challenge polynomial: τ coefficients ±1, the rest 0, in [0, q).
Poly sampleInBall(ByteView challenge) {
    Shake256 xof;
    xof.absorb(challenge);
    std::array<uint8_t, 8> signBytes{};
    xof.squeeze(signBytes);
    uint64_t signs = 0;
    for (int i = 7; i >= 0; --i) {
        signs = (signs << 8) | signBytes[i];
    }
    Poly c{};
    // An inside-out shuffle: j is redrawn until it is at most i, position i takes over what sits
    // at j, and j receives a new ±1. Positions from i upward are still zero before step i, so each
    // step adds exactly one nonzero coefficient, even when j equals i. The 49 steps use 49 of the
    // 64 sign bits.
    for (std::size_t i = n - tau; i < n; ++i) {
        uint8_t j = 0;
        do {
            xof.squeeze(std::span(&j, 1));
        } while (j > i);
        c[i] = c[j];
        c[j] = (signs & 1) != 0 ? q - 1 : 1;
        signs >>= 1;
    }
    return c;
}

// Packs b − w for every coefficient w (centred), as the keys and signatures store signed values.
template <std::size_t Size>
void packOffset(const PolyVector<Size>& v, int32_t b, unsigned bits, std::span<uint8_t> out) {
    const std::size_t polyBytes = n * bits / 8;
    Poly offset{};
    for (std::size_t i = 0; i < Size; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // Turns a signed range into an unsigned one that fits the width: with b = 4, −4 to 4
            // become 8 to 0; with b = 4096 and 13 bits, −4095 to 4096 become 8191 to 0.
            offset[j] = b - centered(v[i][j]);
        }
        lattice::packBits(offset, bits, out.subspan(i * polyBytes, polyBytes));
    }
    secureWipe(std::span(reinterpret_cast<uint8_t*>(offset.data()), sizeof offset));
}

// The inverse of packOffset; coefficients come back in [0, q).
template <std::size_t Size> PolyVector<Size> unpackOffset(ByteView in, int32_t b, unsigned bits) {
    const std::size_t polyBytes = n * bits / 8;
    PolyVector<Size> v{};
    for (std::size_t i = 0; i < Size; ++i) {
        lattice::unpackBits(in.subspan(i * polyBytes, polyBytes), bits, v[i]);
        for (int32_t& coefficient : v[i]) {
            coefficient = freeze(b - coefficient);
        }
    }
    return v;
}

template <std::size_t Size> void transform(PolyVector<Size>& v) {
    for (Poly& poly : v) {
        ntt(poly);
    }
}

// A · v for v in the transform domain; the result is back in the normal domain.
PolyVector<k> multiplyMatrix(const Matrix& a, const PolyVector<l>& v) {
    PolyVector<k> result{};
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < l; ++j) {
            // Sums the whole row in the transform domain, so each result needs one inverse
            // transform instead of five.
            multiplyAccumulate(a[i][j], v[j], result[i]);
        }
        inverseNtt(result[i]);
    }
    return result;
}

// c ∘ v[i] for each i, back in the normal domain.
template <std::size_t Size> PolyVector<Size> multiplyChallenge(const Poly& c, const PolyVector<Size>& v) {
    PolyVector<Size> result{};
    for (std::size_t i = 0; i < Size; ++i) {
        multiplyAccumulate(c, v[i], result[i]);
        inverseNtt(result[i]);
    }
    return result;
}

// Whether every coefficient (in [0, q)) is below the bound in magnitude. Only the verdict may leak.
template <std::size_t Size> bool normBelow(const PolyVector<Size>& v, int32_t bound) {
    int32_t exceeded = 0;
    for (const Poly& poly : v) {
        for (int32_t coefficient : poly) {
            const int32_t value = centered(coefficient);
            // Absolute value without a branch: for −5 the shift gives all ones, so −5 − (−10) = 5.
            // The difference on the next line turns negative, and so sets exceeded, once the
            // magnitude reaches the bound.
            const int32_t magnitude = value - ((value >> 31) & (2 * value));
            exceeded |= (bound - 1 - magnitude) >> 31;
        }
    }
    return exceeded == 0;
}

std::array<uint8_t, k * w1PolyBytes> encodeHighBits(const PolyVector<k>& w1) {
    std::array<uint8_t, k * w1PolyBytes> out{};
    for (std::size_t i = 0; i < k; ++i) {
        lattice::packBits(w1[i], 4, std::span(out).subspan(i * w1PolyBytes, w1PolyBytes));
    }
    return out;
}

// Binds the message to the public key hash tr and to the context. The zero byte marks the pure
// form, and the length byte keeps context and message from running into each other. The context
// must fit that byte, which both callers check first.
std::array<uint8_t, 64> messageRepresentative(ByteView tr, ByteView message, ByteView context) {
    const std::array<uint8_t, 2> prefix = {0, static_cast<uint8_t>(context.size())};
    Shake256 h;
    h.absorb(tr).absorb(prefix).absorb(context).absorb(message);
    std::array<uint8_t, 64> mu{};
    h.squeeze(mu);
    return mu;
}

std::array<uint8_t, challengeBytes> challengeHash(ByteView mu, const PolyVector<k>& w1) {
    std::array<uint8_t, challengeBytes> challenge{};
    Shake256 h;
    h.absorb(mu).absorb(encodeHighBits(w1));
    h.squeeze(challenge);
    return challenge;
}

// Hints: for each polynomial the positions of its ones, then the running count after each polynomial.
void encodeHints(const PolyVector<k>& hints, std::span<uint8_t> out) {
    // The count must not pass omega, or positions would run into the six counters; signing checks
    // this before it calls. Ones at 3 and 9 in the first polynomial and at 7 in the second give
    // slots 3, 9, 7 and counters 2, 3.
    std::size_t count = 0;
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (hints[i][j] != 0) {
                out[count++] = static_cast<uint8_t>(j);
            }
        }
        out[omega + i] = static_cast<uint8_t>(count);
    }
}

// Refuses every encoding but the one encodeHints makes: counts in order, positions strictly rising
// within a polynomial, unused slots zero.
bool decodeHints(ByteView in, PolyVector<k>& hints) {
    // Only ones are written below, so hints has to arrive zeroed.
    std::size_t index = 0;
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t end = in[omega + i];
        // Counters are running totals, so they may not fall or pass 55; this also keeps the reads
        // below inside the position slots.
        if (end < index || end > omega) {
            return false;
        }
        for (std::size_t first = index; index < end; ++index) {
            if (index > first && in[index - 1] >= in[index]) {
                return false;
            }
            hints[i][in[index]] = 1;
        }
    }
    for (; index < omega; ++index) {
        if (in[index] != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

MlDsa65::KeyPair MlDsa65::generateKeyPair() {
    std::array<uint8_t, seedBytes> seed{};
    WipeOnExit scrub(seed);
    fillRandom(seed);
    return keyPairFromSeed(seed);
}

MlDsa65::KeyPair MlDsa65::keyPairFromSeed(ByteView seed) {
    lattice::requireLength(seed, seedBytes);
    // FIPS 204 hashes k and l with the seed, so one seed gives unrelated keys under different
    // parameter sets.
    const std::array<uint8_t, 2> dimensions = {k, l};
    std::array<uint8_t, 128> expanded{};
    Shake256 h;
    h.absorb(seed).absorb(dimensions);
    h.squeeze(expanded);
    const ByteView rho = ByteView(expanded).first(32);
    const ByteView rhoPrime = ByteView(expanded).subspan(32, 64);
    const ByteView key = ByteView(expanded).subspan(96);

    const Matrix a = expandMatrix(rho);
    PolyVector<l> s1{};
    PolyVector<k> s2{};
    for (std::size_t r = 0; r < l; ++r) {
        s1[r] = sampleBounded(rhoPrime, static_cast<uint16_t>(r));
    }
    for (std::size_t r = 0; r < k; ++r) {
        // s2 continues the numbering of s1, at 5 to 10, so no two secret polynomials come from the
        // same stream.
        s2[r] = sampleBounded(rhoPrime, static_cast<uint16_t>(r + l));
    }
    PolyVector<l> s1Hat = s1;
    PolyVector<k> t{};
    PolyVector<k> t0{};
    WipeOnExit scrub(expanded, s1, s2, s1Hat, t, t0);
    transform(s1Hat);
    t = multiplyMatrix(a, s1Hat);
    PolyVector<k> t1{};
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // t = A·s1 + s2 is split so that the public key carries just the high 10 bits of each
            // coefficient, while the low part goes into the secret key for making hints. A
            // coefficient of 5000 splits into 1 and −3192.
            const Decomposed parts = power2Round(freeze(t[i][j] + s2[i][j]));
            t1[i][j] = parts.high;
            t0[i][j] = freeze(parts.low);
        }
    }

    KeyPair pair;
    pair.publicKey.resize(publicKeyBytes);
    std::copy(rho.begin(), rho.end(), pair.publicKey.begin());
    for (std::size_t i = 0; i < k; ++i) {
        lattice::packBits(t1[i], 10, std::span(pair.publicKey).subspan(32 + i * t1PolyBytes, t1PolyBytes));
    }
    // tr hashes the packed public key, so this has to follow the loop above. Storing it spares
    // signing from rebuilding the public key.
    std::array<uint8_t, 64> tr{};
    Shake256 publicKeyHash;
    publicKeyHash.absorb(pair.publicKey);
    publicKeyHash.squeeze(tr);

    pair.secretKey.resize(secretKeyBytes);
    const std::span<uint8_t> out(pair.secretKey);
    std::copy(rho.begin(), rho.end(), out.begin());
    std::copy(key.begin(), key.end(), out.begin() + 32);
    std::copy(tr.begin(), tr.end(), out.begin() + 64);
    std::size_t at = 128;
    packOffset(s1, eta, 4, out.subspan(at, l * etaPolyBytes));
    at += l * etaPolyBytes;
    packOffset(s2, eta, 4, out.subspan(at, k * etaPolyBytes));
    at += k * etaPolyBytes;
    packOffset(t0, 1 << (droppedBits - 1), droppedBits, out.subspan(at));
    return pair;
}

Bytes MlDsa65::sign(ByteView secretKey, ByteView message, ByteView context, Signing signing) {
    std::array<uint8_t, randomnessBytes> randomness{};
    WipeOnExit scrub(randomness);
    switch (signing) {
    case Signing::hedged:
        fillRandom(randomness);
        break;
    case Signing::deterministic:
        break;
    }
    return signWithRandomness(secretKey, message, context, randomness);
}

// An attempt draws a mask y, commits to the high bits of A·y, derives c from that commitment and
// answers with z = y + c·s1. Answers that could reveal something about the secrets are dropped and
// a new mask is tried, so the running time varies with the number of attempts.
Bytes MlDsa65::signWithRandomness(ByteView secretKey, ByteView message, ByteView context,
                                  ByteView randomness) {
    lattice::requireLength(secretKey, secretKeyBytes);
    lattice::requireLength(randomness, randomnessBytes);
    if (context.size() > maximumContextBytes) {
        throw CryptoError(CryptoErrorKind::invalidLength);
    }
    const ByteView rho = secretKey.first(32);
    const ByteView key = secretKey.subspan(32, 32);
    const ByteView tr = secretKey.subspan(64, 64);
    std::size_t at = 128;
    PolyVector<l> s1 = unpackOffset<l>(secretKey.subspan(at, l * etaPolyBytes), eta, 4);
    at += l * etaPolyBytes;
    PolyVector<k> s2 = unpackOffset<k>(secretKey.subspan(at, k * etaPolyBytes), eta, 4);
    at += k * etaPolyBytes;
    PolyVector<k> t0 = unpackOffset<k>(secretKey.subspan(at), 1 << (droppedBits - 1), droppedBits);
    std::array<uint8_t, 64> privateSeed{};
    PolyVector<l> y{};
    PolyVector<l> z{};
    PolyVector<k> ct0{};
    PolyVector<l> yHat{};
    PolyVector<k> w{};
    PolyVector<l> cs1{};
    PolyVector<k> cs2{};
    PolyVector<k> lowBits{};
    PolyVector<k> residual{};
    WipeOnExit scrub(s1, s2, t0, privateSeed, y, yHat, w, z, cs1, cs2, lowBits, ct0, residual);
    // From here on the key parts serve only as factors, so one transform lasts for all attempts.
    transform(s1);
    transform(s2);
    transform(t0);
    const Matrix a = expandMatrix(rho);
    const auto mu = messageRepresentative(tr, message, context);
    Shake256 seedHash;
    // Key and message both feed the mask seed, so different messages get unrelated masks even with
    // fixed randomness. One mask answered under two challenges would expose s1 through the
    // difference of the two z.
    seedHash.absorb(key).absorb(randomness).absorb(mu);
    seedHash.squeeze(privateSeed);

    for (uint16_t kappa = 0;; kappa = static_cast<uint16_t>(kappa + l)) {
        y = expandMask(privateSeed, kappa);
        yHat = y;
        transform(yHat);
        w = multiplyMatrix(a, yHat);
        PolyVector<k> w1{};
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                w1[i][j] = decompose(w[i][j]).high;
            }
        }
        const auto challenge = challengeHash(mu, w1);
        Poly c = sampleInBall(challenge);
        ntt(c);
        cs1 = multiplyChallenge(c, s1);
        cs2 = multiplyChallenge(c, s2);
        for (std::size_t i = 0; i < l; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                z[i][j] = freeze(y[i][j] + cs1[i][j]);
            }
        }
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                // residual is w − c·s2. While its low part stays below γ2 − β, taking away c·s2
                // cannot have changed the high bits of w, and verification can recover w1.
                residual[i][j] = freeze(w[i][j] - cs2[i][j]);
                lowBits[i][j] = freeze(decompose(residual[i][j]).low);
            }
        }
        if (!normBelow(z, gamma1 - beta) || !normBelow(lowBits, gamma2 - beta)) {
            continue;
        }
        ct0 = multiplyChallenge(c, t0);
        PolyVector<k> hints{};
        int32_t hintCount = 0;
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                // Without t0 the verifier arrives at w − c·s2 + c·t0. The hint marks the
                // coefficients where the extra c·t0 changes the high part.
                hints[i][j] = makeHint(freeze(-ct0[i][j]), freeze(residual[i][j] + ct0[i][j]));
                hintCount += hints[i][j];
            }
        }
        // A hint can only correct the high part by one step, which suffices while c·t0 is below γ2
        // in magnitude; more than 55 ones would not fit the encoding.
        if (!normBelow(ct0, gamma2) || hintCount > static_cast<int32_t>(omega)) {
            continue;
        }
        Bytes signature(signatureBytes);
        std::copy(challenge.begin(), challenge.end(), signature.begin());
        // After the norm check γ1 − z lies between 197 and 1048379, so 20 bits hold it.
        packOffset(z, gamma1, 20, std::span(signature).subspan(challengeBytes, l * zPolyBytes));
        encodeHints(hints, std::span(signature).subspan(challengeBytes + l * zPolyBytes));
        return signature;
    }
}

bool MlDsa65::verify(ByteView publicKey, ByteView message, ByteView signature, ByteView context) {
    if (publicKey.size() != publicKeyBytes || signature.size() != signatureBytes ||
        context.size() > maximumContextBytes) {
        return false;
    }
    const ByteView challenge = signature.first(challengeBytes);
    PolyVector<l> z = unpackOffset<l>(signature.subspan(challengeBytes, l * zPolyBytes), gamma1, 20);
    PolyVector<k> hints{};
    // The bound on z has to be tested here, before transform(z) replaces the coefficients.
    if (!decodeHints(signature.subspan(challengeBytes + l * zPolyBytes), hints) ||
        !normBelow(z, gamma1 - beta)) {
        return false;
    }
    PolyVector<k> t1{};
    for (std::size_t i = 0; i < k; ++i) {
        lattice::unpackBits(publicKey.subspan(32 + i * t1PolyBytes, t1PolyBytes), 10, t1[i]);
        for (int32_t& coefficient : t1[i]) {
            // Gives the high part its weight back; the largest result, 1023 · 8192 = 8380416, is
            // still below q.
            coefficient <<= droppedBits;
        }
        ntt(t1[i]);
    }
    const Matrix a = expandMatrix(publicKey.first(32));
    std::array<uint8_t, 64> tr{};
    Shake256 publicKeyHash;
    publicKeyHash.absorb(publicKey);
    publicKeyHash.squeeze(tr);
    const auto mu = messageRepresentative(tr, message, context);
    Poly c = sampleInBall(challenge);
    ntt(c);
    transform(z);
    const PolyVector<k> az = multiplyMatrix(a, z);
    const PolyVector<k> ct1 = multiplyChallenge(c, t1);
    PolyVector<k> w1{};
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // For a genuine signature A·z − c·t1·2^13 equals w − c·s2 + c·t0, and the hint moves
            // its high part to the value that signing hashed.
            w1[i][j] = useHint(hints[i][j], freeze(az[i][j] - ct1[i][j]));
        }
    }
    return constantTimeEqual(challengeHash(mu, w1), challenge);
}

} // namespace velmorin::crypto
