/*
 * Binds TCP sockets to loopback ports without listening, and keeps their descriptors until release
 * or destruction closes them.
 */
#include "testing/server/port_hold.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmorin::testing {

PortHold::~PortHold() {
    release();
}

void PortHold::hold(uint16_t port) {
    if (port == 0) {
        return;
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return;
    }
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A port that can't be bound stays unheld, without an error.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return;
    }
    sockets_.push_back(socket);
}

void PortHold::release() {
    for (const int socket : sockets_) {
        ::close(socket);
    }
    // Emptied so that a later release, or the destructor, doesn't close descriptor numbers that
    // may have been reused since.
    sockets_.clear();
}

} // namespace velmorin::testing
