#include "app/frame/server_capabilities.hpp"

#include "clientkit/session/chat_client.hpp"

namespace velmorin {

ServerCapabilities ServerCapabilities::of(ChatClient& client) {
    return {.supports = [&client](std::string_view capability) { return client.serverSupports(capability); },
            .watch =
                [&client](QObject* context, std::function<void()> changed) {
                    QObject::connect(&client, &ChatClient::serverCapabilitiesChanged, context, std::move(changed));
                }};
}

} // namespace velmorin
