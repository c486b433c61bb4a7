#pragma once
// zlib's raw deflate as the package benchmarks use it: to make streams, and as the yardstick.
#include "protocol/packages/bytes.hpp"

#include <zlib.h>

#include <stdexcept>

namespace velmorin::bench {

inline Bytes zlibDeflateRaw(ByteView data) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Fills `out`, already of the unpacked size, as a reader that makes a fresh stream per file would.
inline void zlibInflateRaw(ByteView packed, Bytes& out) {
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("zlib inflate");
    }
}

} // namespace velmorin::bench
