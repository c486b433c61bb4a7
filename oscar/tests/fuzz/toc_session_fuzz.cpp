// Server lines through the TOC engine. The input is a list of pieces separated by zero bytes. A piece
// that starts with 0x01 is bytes of the web server's answer on the latest profile-page link, 0x02 asks
// for the profile of the name that follows (as the member would), 0x03 closes the latest link; every
// other piece is one server line, sent in a data frame as the TOC server does. Whatever the servers
// send, every call returns outputs: nothing may throw, crash or leak.
#include "oscar/toc/toc_session.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

using namespace velmorin;

void noteLinks(const Outputs& outputs, std::optional<LinkID>& link) {
    for (const OSCAROutput& output : outputs) {
        if (const auto* open = std::get_if<OSCAROutput::OpenLink>(&output.value)) {
            link = open->id;
        }
    }
}

Bytes dataFrame(std::string_view line, uint16_t sequence) {
    Bytes payload(line.begin(), line.end());
    payload.push_back(0);
    payload.resize(std::min<std::size_t>(payload.size(), FLAPDecoder::maxPayload));
    return FLAPFrame{2, sequence, std::move(payload)}.encoded();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    uint64_t seed = 1;
    TOCSession session({"toc.test", 9898, "Me Myself", "password"}, {"Velmorin"},
                       [&seed](uint64_t bound) { return seed++ % bound; });
    session.now = [] { return Time(std::chrono::seconds(1'700'000'000)); };
    session.setAway("away");
    std::optional<LinkID> link;
    session.start();
    session.connected();
    noteLinks(session.received(FLAPFrame{1, 0, Bytes{0, 0, 0, 1}}.encoded()), link);
    uint16_t sequence = 1;
    while (!input.empty()) {
        const auto end = input.find('\0');
        const std::string_view piece = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        const char kind = piece.empty() ? '\0' : piece[0];
        const std::string_view rest = piece.empty() ? piece : piece.substr(1);
        if (kind == '\x01' && link) {
            noteLinks(session.linkOpened(*link), link);
            noteLinks(session.linkReceived(
                          *link, std::span(reinterpret_cast<const uint8_t*>(rest.data()), rest.size())),
                      link);
        } else if (kind == '\x02') {
            noteLinks(session.fetchInfo(rest), link);
        } else if (kind == '\x03' && link) {
            noteLinks(session.linkClosed(*link, std::nullopt), link);
        } else if (kind > '\x03' || kind < '\0' || piece.empty()) {
            noteLinks(session.received(dataFrame(piece, sequence++)), link);
        }
    }
    if (link) {
        session.linkClosed(*link, std::nullopt);
    }
    session.keepAlive();
    session.connectionClosed(std::nullopt);
    return 0;
}
