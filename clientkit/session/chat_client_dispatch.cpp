// The dispatcher: every server message that no request consumed reaches the apply() overload of its
// case. Cases without an overload are answers read only by the request that asked for them.
#include "clientkit/session/session_messages.hpp"

#include <variant>

namespace velmorin {

void ChatClient::handle(const ServerMessage& message) {
    std::visit(
        [this](const auto& payload) {
            if constexpr (requires { this->apply(payload); }) {
                apply(payload);
            }
        },
        message);
}

bool ChatClient::applies(std::string_view caseName) {
    bool found = false;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                using Payload = std::variant_alternative_t<I, ServerMessage::Variant>;
                if (ServerCases::names[I] == caseName) {
                    found = requires(ChatClient& client, const Payload& payload) { client.apply(payload); };
                }
            }(),
            ...);
    }(std::make_index_sequence<ServerCases::size>{});
    return found;
}

} // namespace velmorin
