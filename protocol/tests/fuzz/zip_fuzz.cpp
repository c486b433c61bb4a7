// libFuzzer target: the zip reader must end every input with files or a Zip::Problem, never a crash
// or a read out of bounds.
#include "protocol/packages/zip/zip.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        velmorin::Zip::files(velmorin::ByteView(data, size), 64, 4'000'000);
    } catch (const velmorin::Zip::Problem&) {
    }
    return 0;
}
