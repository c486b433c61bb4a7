// The dispatcher: every server message that no request consumed reaches the apply() of its case, on
// the model of its family (models/session_models.hpp) or, for the flows that cross families, on the
// session (session_cases.hpp).
// Other cases are answers read only by the request that asked for them.
#include "clientkit/session/session_messages.hpp"

#include <variant>

namespace velmorin {
namespace {

template <class Model, class Payload>
constexpr bool modelApplies = requires(Model& model, const Payload& payload) {
    model.apply(payload);
};

// Instantiated only for a model that applies the case.
template <class Model, class Payload> void applyOn(Model& model, const Payload& payload) {
    model.apply(payload);
}

// Whether a model of the session applies the case.
template <class Payload>
constexpr bool aModelApplies =
#define VELMORIN_MODEL_APPLIES(Type, name, made) modelApplies<Type, Payload> ||
    VELMORIN_SESSION_MODELS(VELMORIN_MODEL_APPLIES) false;
#undef VELMORIN_MODEL_APPLIES

} // namespace

void ChatClient::handle(const ServerMessage& message) {
    std::visit(
        [this](const auto& payload) {
            using Payload = std::decay_t<decltype(payload)>;
        // The first model of the table that applies the case, else the session's own flows.
#define VELMORIN_OFFER_TO_MODEL(Type, name, made)                                                            \
    if constexpr (modelApplies<Type, Payload>) {                                                             \
        applyOn(*name##_, payload);                                                                          \
    } else
            VELMORIN_SESSION_MODELS(VELMORIN_OFFER_TO_MODEL)
#undef VELMORIN_OFFER_TO_MODEL
            if constexpr (sessionApplies<Payload>) {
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
    }
    (std::make_index_sequence<ServerCases::size>{});
    return found;
}

} // namespace velmorin
