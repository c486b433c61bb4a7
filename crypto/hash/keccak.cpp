#include "crypto/hash/keccak.hpp"

#include <openssl/crypto.h>

#include <bit>
#include <stdexcept>

namespace velmorin::crypto {
namespace {

constexpr std::array<uint64_t, 24> roundConstants = {
    0x0000000000000001, 0x0000000000008082, 0x800000000000808a, 0x8000000080008000, 0x000000000000808b,
    0x0000000080000001, 0x8000000080008081, 0x8000000000008009, 0x000000000000008a, 0x0000000000000088,
    0x0000000080008009, 0x000000008000000a, 0x000000008000808b, 0x800000000000008b, 0x8000000000008089,
    0x8000000000008003, 0x8000000000008002, 0x8000000000000080, 0x000000000000800a, 0x800000008000000a,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008,
};

// Lane order visited by the combined rho and pi steps, and the rotation applied on arrival.
constexpr std::array<int, 24> piLanes = {10, 7,  11, 17, 18, 3, 5,  16, 8,  21, 24, 4,
                                         15, 23, 19, 13, 12, 2, 20, 14, 22, 9,  6,  1};
constexpr std::array<int, 24> rhoOffsets = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                                            27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};

void keccakF1600(std::array<uint64_t, 25>& a) {
    for (uint64_t roundConstant : roundConstants) {
        std::array<uint64_t, 5> c{};
        for (int x = 0; x < 5; ++x) {
            c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
        }
        for (int x = 0; x < 5; ++x) {
            const uint64_t d = c[(x + 4) % 5] ^ std::rotl(c[(x + 1) % 5], 1);
            for (int y = 0; y < 25; y += 5) {
                a[y + x] ^= d;
            }
        }
        uint64_t carried = a[1];
        for (int i = 0; i < 24; ++i) {
            const uint64_t next = a[piLanes[i]];
            a[piLanes[i]] = std::rotl(carried, rhoOffsets[i]);
            carried = next;
        }
        for (int y = 0; y < 25; y += 5) {
            const std::array<uint64_t, 5> row = {a[y], a[y + 1], a[y + 2], a[y + 3], a[y + 4]};
            for (int x = 0; x < 5; ++x) {
                a[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
            }
        }
        a[0] ^= roundConstant;
    }
}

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
    for (ByteView piece : pieces) {
        sponge.absorb(piece);
    }
    return sponge.digest();
}

template <class Sponge>
Bytes oneShotXof(std::initializer_list<ByteView> pieces, std::size_t outputBytes) {
    Sponge sponge;
    for (ByteView piece : pieces) {
        sponge.absorb(piece);
    }
    Bytes out(outputBytes);
    sponge.squeeze(out);
    return out;
}

} // namespace

KeccakSponge::KeccakSponge(std::size_t rateBytes, uint8_t domainBits) : rate_(rateBytes), domainBits_(domainBits) {}

KeccakSponge::~KeccakSponge() { OPENSSL_cleanse(state_.data(), sizeof state_); }

KeccakSponge& KeccakSponge::absorb(ByteView data) {
    if (squeezing_) {
        throw std::logic_error("absorb after squeeze");
    }
    std::size_t i = 0;
    // Whole lanes at a time while the block position is lane-aligned: the common case by far.
    while (offset_ % 8 == 0 && data.size() - i >= 8) {
        state_[offset_ / 8] ^= loadLittleEndian64(data.data() + i);
        i += 8;
        offset_ += 8;
        if (offset_ == rate_) {
            keccakF1600(state_);
            offset_ = 0;
        }
    }
    for (; i < data.size(); ++i) {
        state_[offset_ / 8] ^= uint64_t{data[i]} << (8 * (offset_ % 8));
        if (++offset_ == rate_) {
            keccakF1600(state_);
            offset_ = 0;
        }
    }
    return *this;
}

void KeccakSponge::finishAbsorbing() {
    state_[offset_ / 8] ^= uint64_t{domainBits_} << (8 * (offset_ % 8));
    state_[(rate_ - 1) / 8] ^= uint64_t{0x80} << (8 * ((rate_ - 1) % 8));
    keccakF1600(state_);
    offset_ = 0;
    squeezing_ = true;
}

void KeccakSponge::squeeze(std::span<uint8_t> out) {
    if (!squeezing_) {
        finishAbsorbing();
    }
    std::size_t i = 0;
    while (i < out.size()) {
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
Bytes shake128(std::initializer_list<ByteView> pieces, std::size_t outputBytes) {
    return oneShotXof<Shake128>(pieces, outputBytes);
}
Bytes shake256(std::initializer_list<ByteView> pieces, std::size_t outputBytes) {
    return oneShotXof<Shake256>(pieces, outputBytes);
}

} // namespace velmorin::crypto
