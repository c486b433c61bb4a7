#pragma once
// Overwrites secret bytes in a way the compiler may not optimise away.
#include "crypto/bytes.hpp"

namespace velmorin::crypto {

void secureWipe(std::span<uint8_t> secret) noexcept;

// Holds a fixed-size secret and wipes it when it goes away (copies wipe their own storage too).
template <std::size_t N> class SecretArray {
public:
    SecretArray() = default;
    SecretArray(const SecretArray&) = default;
    SecretArray& operator=(const SecretArray&) = default;
    ~SecretArray() { secureWipe(bytes_); }

    static constexpr std::size_t size() { return N; }
    uint8_t* data() { return bytes_.data(); }
    ByteView view() const { return bytes_; }

private:
    std::array<uint8_t, N> bytes_{};
};

} // namespace velmorin::crypto
