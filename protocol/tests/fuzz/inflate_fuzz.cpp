// libFuzzer target: inflate must end every input with bytes or a Zip::Problem, and must accept every
// stream zlib accepts, with the same output (it accepts a few incomplete codes zlib refuses).
#include "protocol/packages/zip/inflate.hpp"
#include "protocol/packages/zip/zip.hpp"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t limit = 1 << 16;

bool zlibInflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) {
        return false;
    }
    out.resize(limit);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmorin::Bytes ours;
    bool oursAccepted = true;
    try {
        ours = velmorin::Inflate::run(velmorin::ByteView(data, size), limit);
    } catch (const velmorin::Zip::Problem&) {
        oursAccepted = false;
    }
    std::vector<uint8_t> theirs;
    if (zlibInflate(data, size, theirs) && (!oursAccepted || ours != theirs)) {
        std::abort();
    }
    return 0;
}
