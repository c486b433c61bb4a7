/*
 * Wraps a connection in two callables, one asking it afresh on each call and one connecting to its
 * change signal; both hold it by reference, so it must outlive them.
 */
#include "app/frame/server_capabilities.hpp"

#include "clientkit/session/connection_status.hpp"

namespace velmorin {

ServerCapabilities ServerCapabilities::of(const ConnectionStatus& connection) {
    return {.supports =
                [&connection](std::string_view capability) { return connection.serverSupports(capability); },
            .watch =
                [&connection](QObject* context, std::function<void()> changed) {
                    QObject::connect(&connection, &ConnectionStatus::serverCapabilitiesChanged, context,
                                     std::move(changed));
                }};
}

} // namespace velmorin
