// Server bytes through the OSCAR engine. The input is a list of chunks, each a target byte (even: the
// main connection, odd: the latest link the session opened), a 2-byte length and the bytes. Whatever
// the servers send, every call returns outputs: nothing may throw, crash or leak, and every frame the
// session writes must be one the server can read.
#include "oscar/session/oscar_session.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace velmorin;

void checkSent(const Outputs& outputs, std::optional<LinkID>& link) {
    for (const OSCAROutput& output : outputs) {
        const Bytes* bytes = nullptr;
        if (const auto* send = std::get_if<OSCAROutput::Send>(&output.value)) {
            bytes = &send->bytes;
        } else if (const auto* sendLink = std::get_if<OSCAROutput::SendLink>(&output.value)) {
            bytes = &sendLink->bytes;
        } else if (const auto* open = std::get_if<OSCAROutput::OpenLink>(&output.value)) {
            link = open->id;
        }
        if (bytes == nullptr) {
            continue;
        }
        FLAPDecoder decoder;
        decoder.append(*bytes);
        while (decoder.next()) {
        }
        if (decoder.buffered() != 0) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::span<const uint8_t> input(data, size);
    uint64_t seed = 1;
    OSCARSession session({"login.test", 5190, "Me Myself", "password"}, {"Velmorin", 1, 2, 3, 4},
                         [&seed](uint64_t bound) { return seed++ % bound; });
    session.now = [] { return Time(std::chrono::seconds(1'700'000'000)); };
    // Set before signing on, so the answers that use them (automatic replies, the icon upload) run too.
    session.setAway("away");
    session.setProfile("profile");
    session.setIcon(Bytes{'G', 'I', 'F', '8', '9', 'a'});
    std::optional<LinkID> link;
    checkSent(session.start(), link);
    while (input.size() >= 3) {
        const bool toLink = (input[0] & 1) != 0;
        const std::size_t length =
            std::min<std::size_t>((std::size_t{input[1]} << 8) | input[2], input.size() - 3);
        const auto chunk = input.subspan(3, length);
        input = input.subspan(3 + length);
        if (toLink && link) {
            checkSent(session.linkReceived(*link, chunk), link);
        } else {
            checkSent(session.received(chunk), link);
        }
    }
    checkSent(session.keepAlive(), link);
    checkSent(session.connectionClosed(std::nullopt), link);
    return 0;
}
