// The dispatcher: every server message that no request consumed reaches the apply() of its case, on
// the model of its family or, for the flows that cross families, on the session (session_cases.hpp).
// Other cases are answers read only by the request that asked for them.
#include "clientkit/session/session_messages.hpp"

#include <variant>

namespace velmorin {
namespace {

template <class Model, class Payload>
constexpr bool modelApplies = requires(Model& model, const Payload& payload) { model.apply(payload); };

// Whether a model of the session applies the case.
template <class Payload>
constexpr bool aModelApplies =
    modelApplies<Account, Payload> || modelApplies<BuddyList, Payload> || modelApplies<Operators, Payload> || modelApplies<GroupChats, Payload> ||
    modelApplies<Apps, Payload> || modelApplies<Rooms, Payload>;

} // namespace

void ChatClient::handle(const ServerMessage& message) {
    std::visit(
        [this](const auto& payload) {
            using Payload = std::decay_t<decltype(payload)>;
            if constexpr (modelApplies<Account, Payload>) {
                account_->apply(payload);
            } else if constexpr (modelApplies<BuddyList, Payload>) {
                buddyList_->apply(payload);
            } else if constexpr (modelApplies<Operators, Payload>) {
                operators_->apply(payload);
            } else if constexpr (modelApplies<GroupChats, Payload>) {
                groupChats_->apply(payload);
            } else if constexpr (modelApplies<Apps, Payload>) {
                apps_->apply(payload);
            } else if constexpr (modelApplies<Rooms, Payload>) {
                rooms_->apply(payload);
            } else if constexpr (sessionApplies<Payload>) {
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
                    found = aModelApplies<Payload> || sessionApplies<Payload>;
                }
            }(),
            ...);
    }(std::make_index_sequence<ServerCases::size>{});
    return found;
}

} // namespace velmorin
