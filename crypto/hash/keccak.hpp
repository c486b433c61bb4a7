#pragma once
// The Keccak-f[1600] sponge and the SHA-3 functions built on it: SHA3-256, SHA3-512, SHAKE128 and SHAKE256.
// Our own, because the post-quantum algorithms absorb and squeeze incrementally, many thousands of times
// per operation; going through a library call per block would cost more than the permutation itself.
#include "crypto/bytes.hpp"

#include <initializer_list>
#include <stdexcept>

namespace velmorin::crypto {

// A sponge absorbs any number of pieces, then squeezes any number of pieces. Absorbing after the first
// squeeze is a programming error and throws std::logic_error. The state is wiped on destruction.
class KeccakSponge {
public:
    KeccakSponge(const KeccakSponge&) = default;
    KeccakSponge& operator=(const KeccakSponge&) = default;
    ~KeccakSponge();

    KeccakSponge& absorb(ByteView data);
    void squeeze(std::span<uint8_t> out);

protected:
    KeccakSponge(std::size_t rateBytes, uint8_t domainBits);
    bool squeezing() const { return squeezing_; }

private:
    void finishAbsorbing();

    std::array<uint64_t, 25> state_{};
    std::size_t rate_;
    std::size_t offset_ = 0; // bytes of the current block absorbed or squeezed
    uint8_t domainBits_;
    bool squeezing_ = false;
};

class Shake128 : public KeccakSponge {
public:
    static constexpr std::size_t rateBytes = 168;
    Shake128() : KeccakSponge(rateBytes, 0x1f) {}
};

class Shake256 : public KeccakSponge {
public:
    static constexpr std::size_t rateBytes = 136;
    Shake256() : KeccakSponge(rateBytes, 0x1f) {}
};

// SHA3 with a digest of the given size; the rate is what remains of the 200-byte state after twice the
// digest's size of capacity. A digest is taken once; taking it again throws std::logic_error.
template <std::size_t DigestBytes> class Sha3 : public KeccakSponge {
public:
    Sha3() : KeccakSponge(200 - 2 * DigestBytes, 0x06) {}
    std::array<uint8_t, DigestBytes> digest() {
        if (squeezing()) {
            throw std::logic_error("digest taken twice");
        }
        std::array<uint8_t, DigestBytes> out{};
        squeeze(out);
        return out;
    }
};

using Sha3_256 = Sha3<32>;
using Sha3_512 = Sha3<64>;

// One-shot forms over the concatenation of the given pieces.
std::array<uint8_t, 32> sha3_256(std::initializer_list<ByteView> pieces);
std::array<uint8_t, 64> sha3_512(std::initializer_list<ByteView> pieces);
Bytes shake128(std::initializer_list<ByteView> pieces, std::size_t outputBytes);
Bytes shake256(std::initializer_list<ByteView> pieces, std::size_t outputBytes);

} // namespace velmorin::crypto
