/*
 * Computes SHA-3 digests and SHAKE output with a sponge over a 200-byte state. Input is XORed into
 * the first rate_ bytes of the state, and the permutation runs each time that block fills. The
 * first squeeze adds the padding and switches the sponge for good from absorbing to squeezing,
 * after which output is read from the same block positions. offset_ serves both phases as the
 * position in the block. The one-shot functions run a fresh sponge through this whole cycle.
 */
#include "crypto/hash/keccak.hpp"

#include <openssl/crypto.h>

#include <bit>
#include <stdexcept>

namespace velmorin::crypto {
namespace {

// One constant per round, in round order. They make the rounds differ from one another and break
// the symmetry between lanes.
constexpr std::array<uint64_t, 24> roundConstants = {
    0x0000000000000001, 0x0000000000008082, 0x800000000000808a, 0x8000000080008000, 0x000000000000808b,
    0x0000000080000001, 0x8000000080008081, 0x8000000000008009, 0x000000000000008a, 0x0000000000000088,
    0x0000000080008009, 0x000000008000000a, 0x000000008000808b, 0x800000000000008b, 0x8000000000008089,
    0x8000000000008003, 0x8000000000008002, 0x8000000000000080, 0x000000000000800a, 0x800000008000000a,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008,
};

// The permutation on 25 lanes held in locals, lane (x, y) named a<x><y>; written out in full because the
// permutation dominates the running time of everything built on it.
void keccakF1600(std::array<uint64_t, 25>& state) {
    // Lane (x, y) sits at index x + 5y, so a21 is state[7]; the write-back at the end must use the
    // same order.
    uint64_t a00 = state[0], a10 = state[1], a20 = state[2], a30 = state[3], a40 = state[4];
    uint64_t a01 = state[5], a11 = state[6], a21 = state[7], a31 = state[8], a41 = state[9];
    uint64_t a02 = state[10], a12 = state[11], a22 = state[12], a32 = state[13], a42 = state[14];
    uint64_t a03 = state[15], a13 = state[16], a23 = state[17], a33 = state[18], a43 = state[19];
    uint64_t a04 = state[20], a14 = state[21], a24 = state[22], a34 = state[23], a44 = state[24];
    for (uint64_t roundConstant : roundConstants) {
        // The parity of each column of five lanes. Each d below mixes the parities of the two
        // neighbouring columns and is XORed into its whole column.
        const uint64_t c0 = a00 ^ a01 ^ a02 ^ a03 ^ a04;
        const uint64_t c1 = a10 ^ a11 ^ a12 ^ a13 ^ a14;
        const uint64_t c2 = a20 ^ a21 ^ a22 ^ a23 ^ a24;
        const uint64_t c3 = a30 ^ a31 ^ a32 ^ a33 ^ a34;
        const uint64_t c4 = a40 ^ a41 ^ a42 ^ a43 ^ a44;
        const uint64_t d0 = c4 ^ std::rotl(c1, 1);
        const uint64_t d1 = c0 ^ std::rotl(c2, 1);
        const uint64_t d2 = c1 ^ std::rotl(c3, 1);
        const uint64_t d3 = c2 ^ std::rotl(c4, 1);
        const uint64_t d4 = c3 ^ std::rotl(c0, 1);
        // Each lane is rotated by its own fixed distance and moves from (x, y) to (y, 2x + 3y mod
        // 5): a10 lands in b02, and a11 in b10. Writing to separate b locals keeps the old lanes
        // intact until all have been read.
        const uint64_t b00 = a00 ^ d0;
        const uint64_t b13 = std::rotl(a01 ^ d0, 36);
        const uint64_t b21 = std::rotl(a02 ^ d0, 3);
        const uint64_t b34 = std::rotl(a03 ^ d0, 41);
        const uint64_t b42 = std::rotl(a04 ^ d0, 18);
        const uint64_t b02 = std::rotl(a10 ^ d1, 1);
        const uint64_t b10 = std::rotl(a11 ^ d1, 44);
        const uint64_t b23 = std::rotl(a12 ^ d1, 10);
        const uint64_t b31 = std::rotl(a13 ^ d1, 45);
        const uint64_t b44 = std::rotl(a14 ^ d1, 2);
        const uint64_t b04 = std::rotl(a20 ^ d2, 62);
        const uint64_t b12 = std::rotl(a21 ^ d2, 6);
        const uint64_t b20 = std::rotl(a22 ^ d2, 43);
        const uint64_t b33 = std::rotl(a23 ^ d2, 15);
        const uint64_t b41 = std::rotl(a24 ^ d2, 61);
        const uint64_t b01 = std::rotl(a30 ^ d3, 28);
        const uint64_t b14 = std::rotl(a31 ^ d3, 55);
        const uint64_t b22 = std::rotl(a32 ^ d3, 25);
        const uint64_t b30 = std::rotl(a33 ^ d3, 21);
        const uint64_t b43 = std::rotl(a34 ^ d3, 56);
        const uint64_t b03 = std::rotl(a40 ^ d4, 27);
        const uint64_t b11 = std::rotl(a41 ^ d4, 20);
        const uint64_t b24 = std::rotl(a42 ^ d4, 39);
        const uint64_t b32 = std::rotl(a43 ^ d4, 8);
        const uint64_t b40 = std::rotl(a44 ^ d4, 14);
        // The only non-linear step: each lane is combined with the next two in its row. It must
        // read the b values throughout, since a row's later lanes need the earlier ones unchanged.
        a00 = b00 ^ (~b10 & b20);
        a10 = b10 ^ (~b20 & b30);
        a20 = b20 ^ (~b30 & b40);
        a30 = b30 ^ (~b40 & b00);
        a40 = b40 ^ (~b00 & b10);
        a01 = b01 ^ (~b11 & b21);
        a11 = b11 ^ (~b21 & b31);
        a21 = b21 ^ (~b31 & b41);
        a31 = b31 ^ (~b41 & b01);
        a41 = b41 ^ (~b01 & b11);
        a02 = b02 ^ (~b12 & b22);
        a12 = b12 ^ (~b22 & b32);
        a22 = b22 ^ (~b32 & b42);
        a32 = b32 ^ (~b42 & b02);
        a42 = b42 ^ (~b02 & b12);
        a03 = b03 ^ (~b13 & b23);
        a13 = b13 ^ (~b23 & b33);
        a23 = b23 ^ (~b33 & b43);
        a33 = b33 ^ (~b43 & b03);
        a43 = b43 ^ (~b03 & b13);
        a04 = b04 ^ (~b14 & b24);
        a14 = b14 ^ (~b24 & b34);
        a24 = b24 ^ (~b34 & b44);
        a34 = b34 ^ (~b44 & b04);
        a44 = b44 ^ (~b04 & b14);
        a00 ^= roundConstant;
    }
    state[0] = a00;
    state[1] = a10;
    state[2] = a20;
    state[3] = a30;
    state[4] = a40;
    state[5] = a01;
    state[6] = a11;
    state[7] = a21;
    state[8] = a31;
    state[9] = a41;
    state[10] = a02;
    state[11] = a12;
    state[12] = a22;
    state[13] = a32;
    state[14] = a42;
    state[15] = a03;
    state[16] = a13;
    state[17] = a23;
    state[18] = a33;
    state[19] = a43;
    state[20] = a04;
    state[21] = a14;
    state[22] = a24;
    state[23] = a34;
    state[24] = a44;
}

// Assembles the lane from single bytes, so neither the alignment of the input nor the byte order
// of the machine matters. The bytes 01 02 followed by six zeros give 0x0201.
uint64_t loadLittleEndian64(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

template <class Sponge, std::size_t N>
std::array<uint8_t, N> oneShotDigest(std::initializer_list<ByteView> pieces) {
    Sponge sponge;
    // Piece boundaries leave no trace: "ab", "c" hashes like "a", "bc". A caller to whom the split
    // matters must encode it in the data.
    for (ByteView piece : pieces) {
        sponge.absorb(piece);
    }
    return sponge.digest();
}

template <class Sponge> Bytes oneShotXof(std::initializer_list<ByteView> pieces, std::size_t outputBytes) {
    Sponge sponge;
    for (ByteView piece : pieces) {
        sponge.absorb(piece);
    }
    Bytes out(outputBytes);
    sponge.squeeze(out);
    return out;
}

} // namespace

// The rate must be a multiple of 8 and at most 200, because whole-lane steps have to land exactly
// on the end of a block.
KeccakSponge::KeccakSponge(std::size_t rateBytes, uint8_t domainBits)
    : rate_(rateBytes), domainBits_(domainBits) {}

KeccakSponge::~KeccakSponge() {
    // Unlike a plain memset before destruction, OPENSSL_cleanse is not optimised away.
    OPENSSL_cleanse(state_.data(), sizeof state_);
}

KeccakSponge& KeccakSponge::absorb(ByteView data) {
    if (squeezing_) {
        throw std::logic_error("absorb after squeeze");
    }
    std::size_t i = 0;
    // Whole lanes at a time while the block position is lane-aligned: the common case by far.
    while (offset_ % 8 == 0 && data.size() - i >= 8) {
        // A full block is permuted at once, so between calls offset_ is below rate_ and there is
        // always room for the next byte or the padding.
        state_[offset_ / 8] ^= loadLittleEndian64(data.data() + i);
        i += 8;
        offset_ += 8;
        if (offset_ == rate_) {
            keccakF1600(state_);
            offset_ = 0;
        }
    }
    // Takes the tail of the data, or the whole piece when an earlier one ended in the middle of a
    // lane.
    for (; i < data.size(); ++i) {
        // Position 10 is byte 2 of lane 1, hence a shift of 16.
        state_[offset_ / 8] ^= uint64_t{data[i]} << (8 * (offset_ % 8));
        if (++offset_ == rate_) {
            keccakF1600(state_);
            offset_ = 0;
        }
    }
    return *this;
}

void KeccakSponge::finishAbsorbing() {
    // The domain bits go right after the message and 0x80 into the last byte of the block. Using
    // XOR lets both share a byte: at offset 135 of a 136-byte rate, 0x1f and 0x80 make 0x9f.
    state_[offset_ / 8] ^= uint64_t{domainBits_} << (8 * (offset_ % 8));
    state_[(rate_ - 1) / 8] ^= uint64_t{0x80} << (8 * ((rate_ - 1) % 8));
    keccakF1600(state_);
    offset_ = 0;
    squeezing_ = true;
}

// Successive calls continue one output stream, however it is split. Even an empty span ends
// absorbing.
void KeccakSponge::squeeze(std::span<uint8_t> out) {
    if (!squeezing_) {
        finishAbsorbing();
    }
    std::size_t i = 0;
    while (i < out.size()) {
        // The next permutation waits until more output is wanted, so reading exactly one block
        // does not pay for a second.
        if (offset_ == rate_) {
            keccakF1600(state_);
            offset_ = 0;
        }
        const uint64_t lane = state_[offset_ / 8];
        if (offset_ % 8 == 0 && out.size() - i >= 8) {
            for (int b = 0; b < 8; ++b) {
                out[i + b] = static_cast<uint8_t>(lane >> (8 * b));
            }
            i += 8;
            offset_ += 8;
        } else {
            out[i++] = static_cast<uint8_t>(lane >> (8 * (offset_ % 8)));
            ++offset_;
        }
    }
}

std::array<uint8_t, 32> sha3_256(std::initializer_list<ByteView> pieces) {
    return oneShotDigest<Sha3_256, 32>(pieces);
}
std::array<uint8_t, 64> sha3_512(std::initializer_list<ByteView> pieces) {
    return oneShotDigest<Sha3_512, 64>(pieces);
}
// The length is not mixed into the state, so a shorter output is a prefix of a longer one over the
// same input.
Bytes shake128(std::initializer_list<ByteView> pieces, std::size_t outputBytes) {
    return oneShotXof<Shake128>(pieces, outputBytes);
}
Bytes shake256(std::initializer_list<ByteView> pieces, std::size_t outputBytes) {
    return oneShotXof<Shake256>(pieces, outputBytes);
}

} // namespace velmorin::crypto
