// Arbitrary bytes through the receive path: cut into chunks the way a connection delivers them, into
// lines by LineBuffer, into frames by LineCodec in both directions. Nothing may crash or leak, a
// decoded message must encode, and its line must decode to the same bytes again.
#include "protocol/records/coding/decode_error.hpp"
#include "protocol/wire/line_buffer.hpp"
#include "protocol/wire/line_codec.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace velmorin;

template <class Message> void checkStable(const Frame<Message>& frame) {
    const std::string line = LineCodec::encode(frame.message, frame.tag);
    const std::string_view body(line.data(), line.size() - 1);
    Frame<Message> again;
    if constexpr (std::is_same_v<Message, ClientMessage>) {
        again = LineCodec::decodeClientFrame(body);
    } else {
        again = LineCodec::decodeServerFrame(body);
    }
    if (again.tag != frame.tag || LineCodec::encode(again.message, again.tag) != line) {
        std::abort();
    }
}

void decodeBoth(std::string_view line) {
    try {
        checkStable(LineCodec::decodeServerFrame(line));
    } catch (const FrameError&) {
    }
    try {
        checkStable(LineCodec::decodeClientFrame(line));
    } catch (const FrameError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first two bytes choose the chunk size (1 to 16384, as the client reads).
    std::size_t chunkSize = 16384;
    if (input.size() >= 2) {
        chunkSize = 1 + ((static_cast<uint8_t>(input[0]) << 8 | static_cast<uint8_t>(input[1])) % 16384);
        input.remove_prefix(2);
    }
    LineBuffer buffer(LineCodec::maxIncomingLineBytes);
    while (!input.empty()) {
        const std::string_view chunk = input.substr(0, chunkSize);
        input.remove_prefix(chunk.size());
        try {
            for (const std::string& line : buffer.append(chunk)) {
                decodeBoth(line);
            }
        } catch (const LineBuffer::Overflow&) {
            // The client drops the connection here.
            break;
        }
    }
    // Whatever was left unfinished is also worth decoding on its own.
    decodeBoth(buffer.buffer());
    return 0;
}
