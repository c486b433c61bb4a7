#pragma once
// Raw deflate decoding (no zlib or gzip wrapper), bounded by an output limit.
#include "protocol/packages/bytes.hpp"

#include <cstdint>

namespace velmorin {

struct Inflate {
    Inflate() = delete;

    // The decoded bytes, never more than `limit` of them. Throws Zip::Problem ("The zip file is
    // damaged.") on any malformed input or when the output would pass the limit.
    static Bytes run(ByteView deflated, int64_t limit);
};

} // namespace velmorin
