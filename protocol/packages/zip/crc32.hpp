#pragma once
// The CRC-32 that zip files carry (reflected polynomial 0xEDB88320).
#include "protocol/packages/bytes.hpp"

#include <cstdint>

namespace velmorin {

struct CRC32 {
    CRC32() = delete;

    static uint32_t of(ByteView data);
};

} // namespace velmorin
