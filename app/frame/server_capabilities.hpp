#pragma once
// What a window reads of the connection itself: whether the signed-on server offers a capability, and
// a call each time the server's capabilities change (at each sign-on and sign-off).
#include <QObject>

#include <functional>
#include <string_view>

namespace velmorin {

class ConnectionStatus;

struct ServerCapabilities {
    std::function<bool(std::string_view capability)> supports;
    // Calls `changed` for as long as `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> watch;

    static ServerCapabilities of(const ConnectionStatus& connection);
};

} // namespace velmorin
