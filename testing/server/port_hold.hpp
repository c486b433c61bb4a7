#pragma once
// Keeps a stopped test server's ports from other processes until it listens on them again. A server
// stopped to play one that has gone away must come back on the same port, and with the whole suite
// running in parallel another test's server could otherwise be given it meanwhile. The port is bound
// but not listening, so a client trying it is refused as by a server that is gone; the server's own
// listener binds beside the hold (both reuse the address) before the hold lets go.
#include <cstdint>
#include <vector>

namespace velmorin::testing {

class PortHold {
public:
    PortHold() = default;
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;
    ~PortHold();

    // Holds `port` on the loopback address; nothing for port 0.
    void hold(uint16_t port);
    void release();

private:
    std::vector<int> sockets_;
};

} // namespace velmorin::testing
