/*
 * Establishes shared secrets with a lattice public-key encryption of 32-byte messages modulo 3329.
 * The pke functions do the encryption itself; the MlKem768 methods check their inputs and derive
 * the shared secret and the encryption randomness from the message and the public key hash.
 * Decapsulation decrypts, encrypts again and compares, which works because encryption takes its
 * randomness as an argument and is repeatable. Keys store polynomials in the transform domain,
 * ciphertexts store compressed ones in the normal domain.
 */
#include "crypto/pq/ml_kem_768.hpp"

#include "crypto/crypto_error.hpp"
#include "crypto/hash/keccak.hpp"
#include "crypto/pq/bit_packing.hpp"
#include "crypto/pq/bit_reverse.hpp"
#include "crypto/pq/constant_time.hpp"
#include "crypto/pq/input_checks.hpp"
#include "crypto/random/secure_random.hpp"
#include "crypto/util/constant_time.hpp"

namespace velmorin::crypto {
namespace {

constexpr int32_t q = 3329;
constexpr std::size_t n = 256;
constexpr std::size_t k = 3;
constexpr unsigned du = 10;
constexpr unsigned dv = 4;
constexpr std::size_t polyBytes = 384; // 256 coefficients of 12 bits
constexpr std::size_t pkePrivateBytes = k * polyBytes;
constexpr std::size_t pkePublicBytes = k * polyBytes + 32;
constexpr std::size_t ciphertextUBytes = k * n * du / 8;

// The sums are 3 · 384 + 32 = 1184, 1152 + 1184 + 64 = 2400 and 960 + 128 = 1088. The extra 64
// bytes are the public key hash and the rejection seed.
static_assert(MlKem768::encapsulationKeyBytes == pkePublicBytes);
static_assert(MlKem768::decapsulationKeyBytes == pkePrivateBytes + pkePublicBytes + 64);
static_assert(MlKem768::ciphertextBytes == ciphertextUBytes + n * dv / 8);

// Coefficients are kept fully reduced, in [0, q), between operations.
using Poly = std::array<int32_t, n>;
using PolyVector = std::array<Poly, k>;
using Matrix = std::array<PolyVector, k>;

// Multiplies one factor at a time, which is enough for the compile-time tables below, whose
// exponents stay at or under 255.
constexpr int32_t powMod(int32_t base, unsigned exponent) {
    int64_t result = 1;
    for (unsigned i = 0; i < exponent; ++i) {
        result = result * base % q;
    }
    return static_cast<int32_t>(result);
}

// 17 is a primitive 256th root of unity modulo q; the transform visits its powers in bit-reversed order.
constexpr auto zetas = [] {
    std::array<int32_t, 128> table{};
    for (unsigned i = 0; i < 128; ++i) {
        table[i] = powMod(17, lattice::bitReverse(i, 7));
    }
    return table;
}();

// The 128 odd powers of 17, in the order in which ntt leaves its coefficient pairs;
// multiplyAccumulate uses one per pair.
constexpr auto gammas = [] {
    std::array<int32_t, 128> table{};
    for (unsigned i = 0; i < 128; ++i) {
        table[i] = powMod(17, 2 * lattice::bitReverse(i, 7) + 1);
    }
    return table;
}();

// Undoes the factor 2 that each of the seven inverse layers adds: 3303 · 128 = 422784 = 127 · 3329
// + 1.
constexpr int32_t inverseOf128 = 3303;
static_assert(inverseOf128 * 128 % q == 1);

// x in [0, 2q) to [0, q) without a branch.
int32_t subtractQIfNeeded(int32_t x) {
    // The difference is negative exactly when x was already reduced, and the shift then makes a
    // mask that adds q back: 3328 gives −1 and returns to 3328, while 3329 gives 0.
    x -= q;
    return x + ((x >> 31) & q);
}

// Barrett reduction of any 32-bit value: the estimated quotient is at most one too small.
int32_t reduce(uint32_t x) {
    // The constant is rounded down, so the quotient is never too large and the remainder lies in
    // [0, 2q), the range that a single correction can handle.
    const uint32_t quotient = static_cast<uint32_t>((uint64_t{x} * 1290167) >> 32); // 2^32 / q
    return subtractQIfNeeded(static_cast<int32_t>(x - quotient * q));
}

// add, subtract and multiply expect operands in [0, q) and return results there; a + b and a − b +
// q both stay below 2q, so one correction is enough.
int32_t add(int32_t a, int32_t b) {
    return subtractQIfNeeded(a + b);
}
int32_t subtract(int32_t a, int32_t b) {
    return subtractQIfNeeded(a - b + q);
}
int32_t multiply(int32_t a, int32_t b) {
    return reduce(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// floor(numerator / q) for numerators below 2^22, without a division instruction.
uint32_t divideByQ(uint32_t numerator) {
    // The estimate can be one short: 3329 gives quotient 0 and remainder 3329, then q − 1 − 3329 =
    // −1 has its top bit set and adds the missing one.
    uint32_t quotient = static_cast<uint32_t>((uint64_t{numerator} * 1290167) >> 32);
    const uint32_t remainder = numerator - quotient * q;
    quotient += static_cast<uint32_t>(q - 1 - static_cast<int32_t>(remainder)) >> 31;
    return quotient;
}

// Rounds x · 2^bits / q to the nearest integer, modulo 2^bits. With one bit, 832 gives 0, 833
// gives 1, and 3328 gives 2, which the mask wraps to 0 because 3328 lies next to zero modulo q.
int32_t compress(int32_t x, unsigned bits) {
    const uint32_t numerator = (static_cast<uint32_t>(x) << bits) + q / 2;
    return static_cast<int32_t>(divideByQ(numerator) & ((1u << bits) - 1));
}

int32_t decompress(int32_t y, unsigned bits) {
    return static_cast<int32_t>((static_cast<uint32_t>(y) * q + (1u << (bits - 1))) >> bits);
}

// Seven layers consume zetas[1] to zetas[127] in order. They stop at length 2 and leave 128 pairs,
// because 3329 has no 512th root of unity that would split them further.
void ntt(Poly& f) {
    std::size_t zeta = 1;
    for (std::size_t length = 128; length >= 2; length /= 2) {
        for (std::size_t start = 0; start < n; start += 2 * length) {
            const int32_t z = zetas[zeta++];
            for (std::size_t j = start; j < start + length; ++j) {
                const int32_t t = multiply(z, f[j + length]);
                f[j + length] = subtract(f[j], t);
                f[j] = add(f[j], t);
            }
        }
    }
}

// Undoes ntt layer by layer, walking the same table backwards. Subtracting the lower element from
// the upper one supplies the minus sign of the inverse roots, so no second table is needed.
void inverseNtt(Poly& f) {
    std::size_t zeta = 127;
    for (std::size_t length = 2; length <= 128; length *= 2) {
        for (std::size_t start = 0; start < n; start += 2 * length) {
            const int32_t z = zetas[zeta--];
            for (std::size_t j = start; j < start + length; ++j) {
                const int32_t t = f[j];
                f[j] = add(t, f[j + length]);
                f[j + length] = multiply(z, subtract(f[j + length], t));
            }
        }
    }
    for (int32_t& coefficient : f) {
        coefficient = multiply(coefficient, inverseOf128);
    }
}

// Adds f ∘ g, the product in the transform domain, to the accumulator.
void multiplyAccumulate(const Poly& f, const Poly& g, Poly& accumulator) {
    for (std::size_t i = 0; i < n / 2; ++i) {
        const int32_t a0 = f[2 * i], a1 = f[2 * i + 1], b0 = g[2 * i], b1 = g[2 * i + 1];
        // A pair stands for a0 + a1·X and products are taken modulo X² − gammas[i], so the a1·b1
        // term returns to the constant coefficient multiplied by gammas[i].
        const int32_t c0 = add(multiply(a0, b0), multiply(multiply(a1, b1), gammas[i]));
        const int32_t c1 = add(multiply(a0, b1), multiply(a1, b0));
        accumulator[2 * i] = add(accumulator[2 * i], c0);
        accumulator[2 * i + 1] = add(accumulator[2 * i + 1], c1);
    }
}

// Σ_j row[j] ∘ v[j], in the transform domain.
Poly innerProduct(const PolyVector& row, const PolyVector& v) {
    Poly result{};
    for (std::size_t j = 0; j < k; ++j) {
        multiplyAccumulate(row[j], v[j], result);
    }
    return result;
}

void addInto(Poly& target, const Poly& addend) {
    for (std::size_t i = 0; i < n; ++i) {
        target[i] = add(target[i], addend[i]);
    }
}

// Uniform polynomial in the transform domain from SHAKE128(ρ ‖ j ‖ i), by rejection of 12-bit values ≥ q.
Poly sampleNtt(ByteView rho, uint8_t j, uint8_t i) {
    Shake128 xof;
    const std::array<uint8_t, 2> indexes = {j, i};
    xof.absorb(rho).absorb(indexes);
    Poly result{};
    std::array<uint8_t, Shake128::rateBytes> block{};
    std::size_t count = 0;
    while (count < n) {
        xof.squeeze(block);
        for (std::size_t at = 0; at + 3 <= block.size() && count < n; at += 3) {
            const int32_t d1 = block[at] | ((block[at + 1] & 0x0f) << 8);
            const int32_t d2 = (block[at + 1] >> 4) | (block[at + 2] << 4);
            if (d1 < q) {
                result[count++] = d1;
            }
            // The count is tested again because d1 may have filled the last slot.
            if (d2 < q && count < n) {
                result[count++] = d2;
            }
        }
    }
    return result;
}

Matrix expandMatrix(ByteView rho) {
    Matrix a{};
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            a[i][j] = sampleNtt(rho, static_cast<uint8_t>(j), static_cast<uint8_t>(i));
        }
    }
    return a;
}

// Centred binomial sample with η = 2 from PRF(seed, counter) = SHAKE256(seed ‖ counter, 128 bytes).
Poly sampleNoise(ByteView seed, uint8_t counter) {
    std::array<uint8_t, 128> bytes{};
    Shake256 prf;
    prf.absorb(seed).absorb(std::span(&counter, 1));
    prf.squeeze(bytes);
    Poly result{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (unsigned half = 0; half < 2; ++half) {
            // Each half-byte gives one coefficient, two bits counted up minus two counted down:
            // 0011 gives 2, and 1100 gives −2, stored as 3327.
            const unsigned bits = bytes[i] >> (4 * half);
            const int32_t positive = static_cast<int32_t>((bits & 1) + ((bits >> 1) & 1));
            const int32_t negative = static_cast<int32_t>(((bits >> 2) & 1) + ((bits >> 3) & 1));
            result[2 * i + half] = subtractQIfNeeded(positive - negative + q);
        }
    }
    secureWipe(bytes);
    return result;
}

// Advances the caller's counter, so vectors drawn in turn from one seed do not share a PRF input.
PolyVector sampleNoiseVector(ByteView seed, uint8_t& counter) {
    PolyVector result{};
    for (Poly& poly : result) {
        poly = sampleNoise(seed, counter++);
    }
    return result;
}

void encodePoly(const Poly& f, unsigned bits, std::span<uint8_t> out) {
    lattice::packBits(f, bits, out);
}

Poly decodePoly(ByteView in, unsigned bits) {
    Poly f{};
    lattice::unpackBits(in, bits, f);
    return f;
}

void encodeVector(const PolyVector& v, std::span<uint8_t> out) {
    for (std::size_t i = 0; i < k; ++i) {
        encodePoly(v[i], 12, out.subspan(i * polyBytes, polyBytes));
    }
}

// Decodes 12-bit coefficients, reducing values ≥ q (only the decapsulation key's part gets here unchecked).
PolyVector decodeVector(ByteView in) {
    PolyVector v{};
    for (std::size_t i = 0; i < k; ++i) {
        v[i] = decodePoly(in.subspan(i * polyBytes, polyBytes), 12);
        for (int32_t& coefficient : v[i]) {
            // A 12-bit value is at most 4095, below 2q = 6658, so one subtraction reduces it.
            coefficient = subtractQIfNeeded(coefficient);
        }
    }
    return v;
}

struct PkeKeys {
    std::array<uint8_t, pkePublicBytes> publicKey{};
    std::array<uint8_t, pkePrivateBytes> privateKey{};
};

// Expands d into the matrix seed ρ and the noise seed σ, then forms t = A·s + e in the transform
// domain. The public key is t followed by ρ, from which encryption regenerates A. The caller has
// to wipe the returned private key.
PkeKeys pkeKeyGen(ByteView d) {
    const uint8_t kByte = k;
    std::array<uint8_t, 64> rhoSigma = sha3_512({d, std::span(&kByte, 1)});
    const ByteView rho = ByteView(rhoSigma).first(32);
    const ByteView sigma = ByteView(rhoSigma).subspan(32);
    const Matrix a = expandMatrix(rho);
    uint8_t counter = 0;
    PolyVector s = sampleNoiseVector(sigma, counter);
    PolyVector e = sampleNoiseVector(sigma, counter);
    WipeOnExit scrub(rhoSigma, s, e);
    for (std::size_t i = 0; i < k; ++i) {
        ntt(s[i]);
        ntt(e[i]);
    }
    PolyVector t{};
    for (std::size_t i = 0; i < k; ++i) {
        t[i] = innerProduct(a[i], s);
        addInto(t[i], e[i]);
    }
    PkeKeys keys;
    encodeVector(t, keys.publicKey);
    std::copy(rho.begin(), rho.end(), keys.publicKey.begin() + pkePrivateBytes);
    encodeVector(s, keys.privateKey);
    return keys;
}

// The output depends only on the three arguments, which decapsulation relies on when it encrypts
// again. It computes u = Aᵀ·y + e1 and v = t·y + e2 + μ, where μ carries the message.
std::array<uint8_t, MlKem768::ciphertextBytes> pkeEncrypt(ByteView publicKey, ByteView message,
                                                          ByteView randomness) {
    const PolyVector t = decodeVector(publicKey.first(pkePrivateBytes));
    const Matrix a = expandMatrix(publicKey.subspan(pkePrivateBytes));
    uint8_t counter = 0;
    PolyVector y = sampleNoiseVector(randomness, counter);
    PolyVector e1 = sampleNoiseVector(randomness, counter);
    Poly e2 = sampleNoise(randomness, counter);
    Poly mu = decodePoly(message, 1);
    PolyVector u{};
    Poly v{};
    WipeOnExit scrub(y, e1, e2, mu, u, v);
    for (int32_t& coefficient : mu) {
        // A message bit of 1 becomes (3329 + 1) / 2 = 1665, about half of q, which leaves room for
        // noise on either side.
        coefficient = decompress(coefficient, 1);
    }
    for (Poly& poly : y) {
        ntt(poly);
    }
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j) {
            multiplyAccumulate(a[j][i], y[j], u[i]); // the transposed matrix
        }
        inverseNtt(u[i]);
        addInto(u[i], e1[i]);
    }
    v = innerProduct(t, y);
    inverseNtt(v);
    // e2 and μ are in the normal domain, so they can be added only after the inverse transform.
    addInto(v, e2);
    addInto(v, mu);

    std::array<uint8_t, MlKem768::ciphertextBytes> ciphertext{};
    for (std::size_t i = 0; i < k; ++i) {
        for (int32_t& coefficient : u[i]) {
            // The rounding error made here joins the noise that the one-bit rounding in pkeDecrypt
            // has to absorb.
            coefficient = compress(coefficient, du);
        }
        encodePoly(u[i], du, std::span(ciphertext).subspan(i * n * du / 8, n * du / 8));
    }
    for (int32_t& coefficient : v) {
        coefficient = compress(coefficient, dv);
    }
    encodePoly(v, dv, std::span(ciphertext).subspan(ciphertextUBytes));
    return ciphertext;
}

std::array<uint8_t, 32> pkeDecrypt(ByteView privateKey, ByteView ciphertext) {
    PolyVector u{};
    for (std::size_t i = 0; i < k; ++i) {
        u[i] = decodePoly(ciphertext.subspan(i * n * du / 8, n * du / 8), du);
        for (int32_t& coefficient : u[i]) {
            coefficient = decompress(coefficient, du);
        }
        ntt(u[i]);
    }
    Poly v = decodePoly(ciphertext.subspan(ciphertextUBytes), dv);
    for (int32_t& coefficient : v) {
        coefficient = decompress(coefficient, dv);
    }
    // The private key was stored in the transform domain, so it goes straight into the product.
    PolyVector s = decodeVector(privateKey);
    Poly w = innerProduct(s, u);
    WipeOnExit scrub(s, w, v);
    inverseNtt(w);
    for (std::size_t i = 0; i < n; ++i) {
        // v − s·u leaves the message polynomial plus small noise. Results from 833 to 2496, nearer
        // to q/2 than to 0, become 1 and the others 0.
        w[i] = compress(subtract(v[i], w[i]), 1);
    }
    std::array<uint8_t, 32> message{};
    encodePoly(w, 1, message);
    return message;
}

} // namespace

MlKem768::KeyPair MlKem768::generateKeyPair() {
    std::array<uint8_t, seedBytes> seed{};
    WipeOnExit scrub(seed);
    fillRandom(seed);
    return keyPairFromSeed(seed);
}

// The first 32 bytes of the seed drive key generation; the rest is stored unchanged as the
// rejection seed.
MlKem768::KeyPair MlKem768::keyPairFromSeed(ByteView seed) {
    lattice::requireLength(seed, seedBytes);
    PkeKeys pke = pkeKeyGen(seed.first(32));
    WipeOnExit scrub(pke.privateKey);
    KeyPair pair;
    pair.encapsulationKey.assign(pke.publicKey.begin(), pke.publicKey.end());
    pair.decapsulationKey.reserve(decapsulationKeyBytes);
    const auto publicKeyHash = sha3_256({pke.publicKey});
    // decapsulate cuts the key at the same offsets: private key at 0, public key at 1152, its hash
    // at 2336 and the rejection seed at 2368.
    for (ByteView part :
         {ByteView(pke.privateKey), ByteView(pke.publicKey), ByteView(publicKeyHash), seed.subspan(32)}) {
        pair.decapsulationKey.insert(pair.decapsulationKey.end(), part.begin(), part.end());
    }
    return pair;
}

bool MlKem768::isValidEncapsulationKey(ByteView encapsulationKey) {
    if (encapsulationKey.size() != encapsulationKeyBytes) {
        return false;
    }
    for (std::size_t i = 0; i < k; ++i) {
        for (int32_t coefficient : decodePoly(encapsulationKey.subspan(i * polyBytes, polyBytes), 12)) {
            // Decoding for encryption would silently reduce such a coefficient, so two different
            // encodings would act as the same key.
            if (coefficient >= q) {
                return false;
            }
        }
    }
    return true;
}

MlKem768::Encapsulation MlKem768::encapsulate(ByteView encapsulationKey) {
    std::array<uint8_t, messageBytes> message{};
    WipeOnExit scrub(message);
    fillRandom(message);
    return encapsulateDeterministic(encapsulationKey, message);
}

MlKem768::Encapsulation MlKem768::encapsulateDeterministic(ByteView encapsulationKey, ByteView message) {
    lattice::requireLength(encapsulationKey, encapsulationKeyBytes);
    lattice::requireLength(message, messageBytes);
    if (!isValidEncapsulationKey(encapsulationKey)) {
        throw CryptoError(CryptoErrorKind::invalidKey);
    }
    // Including the public key hash ties the result to this key. The first 32 bytes become the
    // shared secret, the last 32 the encryption randomness.
    std::array<uint8_t, 64> keyAndRandomness = sha3_512({message, sha3_256({encapsulationKey})});
    WipeOnExit scrub(keyAndRandomness);
    const auto ciphertext = pkeEncrypt(encapsulationKey, message, ByteView(keyAndRandomness).subspan(32));
    return Encapsulation{Bytes(ciphertext.begin(), ciphertext.end()),
                         secretCopy(ByteView(keyAndRandomness).first(32))};
}

// Wrong lengths and a key that contradicts its own hash throw, but a ciphertext that fails the
// re-encryption check does not. The caller then gets a pseudorandom secret derived from z and the
// ciphertext, which simply differs from the sender's.
SecretBytes MlKem768::decapsulate(ByteView decapsulationKey, ByteView ciphertext) {
    lattice::requireLength(decapsulationKey, decapsulationKeyBytes);
    lattice::requireLength(ciphertext, ciphertextBytes);
    const ByteView privateKey = decapsulationKey.first(pkePrivateBytes);
    const ByteView publicKey = decapsulationKey.subspan(pkePrivateBytes, pkePublicBytes);
    const ByteView publicKeyHash = decapsulationKey.subspan(pkePrivateBytes + pkePublicBytes, 32);
    const ByteView z = decapsulationKey.subspan(pkePrivateBytes + pkePublicBytes + 32);
    const auto expectedHash = sha3_256({publicKey});
    if (!constantTimeEqual(expectedHash, publicKeyHash)) {
        throw CryptoError(CryptoErrorKind::invalidKey);
    }

    std::array<uint8_t, 32> message = pkeDecrypt(privateKey, ciphertext);
    // The same derivation as in encapsulateDeterministic; the stored hash can be used because it
    // was just found equal to a fresh one.
    std::array<uint8_t, 64> keyAndRandomness = sha3_512({message, publicKeyHash});
    // Computed on each call before the comparison, so the work done does not show whether the
    // ciphertext matched.
    Bytes rejectionKey = shake256({z, ciphertext}, sharedSecretBytes);
    WipeOnExit scrub(message, keyAndRandomness);
    const auto reencrypted = pkeEncrypt(publicKey, message, ByteView(keyAndRandomness).subspan(32));
    const bool matches = constantTimeEqual(reencrypted, ciphertext);
    SecretBytes sharedSecret = secretCopy(ByteView(keyAndRandomness).first(32));
    lattice::selectInConstantTime(matches, sharedSecret, rejectionKey);
    secureWipe(rejectionKey);
    return sharedSecret;
}

} // namespace velmorin::crypto
