#pragma once
// Comparison of secret values (tags, keys, secrets) whose running time does not depend on where they differ.
#include "crypto/bytes.hpp"

namespace velmorin::crypto {

// True when both hold the same bytes. The lengths are not treated as secret: different lengths return false
// at once; for equal lengths every byte is compared.
bool constantTimeEqual(ByteView a, ByteView b) noexcept;

} // namespace velmorin::crypto
