#pragma once
// The session's models, one row each: the model's type, the name the session hands it out by, and what
// it is made from (the session's own members). The rows make the models in this order, offer them the
// server's cases, end their values by lifetime, and drive the lifetimes test: a new model is one row,
// plus its header in session_messages.hpp. Only names appear here, so chat_client.hpp can include it.
#include "clientkit/session/models/lifetime.hpp"

// clang-format off
#define VELMORIN_SESSION_MODELS(X) \
    X(Account, account, (*this, defaults_, timers_, environment_.idle, environment_.services.sounds, \
                         environment_.services.networks)) \
    X(BuddyList, buddyList, (*this, defaults_, environment_.services.sounds)) \
    X(Encryption, encryption, (*this)) \
    X(Conversations, conversations, (*this, defaults_, environment_.services.transcripts, \
                                     environment_.services.sounds)) \
    X(Operators, operators, (*this)) \
    X(GroupChats, groupChats, (*this, defaults_, environment_.services.sounds, environment_.services.transcripts)) \
    X(Apps, apps, (*this, defaults_, timers_, environment_.services.sounds)) \
    X(Rooms, rooms, (*this, environment_.services.sounds, environment_.services.transcripts))
// clang-format on

namespace velmorin {

// Ends a model's values of `lifetime`: through the model's own step where it has one (a model that
// also stops work of its own), otherwise through its lifetime table.
template <class Model> void endModelLifetime(Model& model, Lifetime lifetime) {
    if constexpr (requires(Model & held, Lifetime ended) { held.endLifetime(ended); }) {
        model.endLifetime(lifetime);
    } else {
        model.end(lifetime);
    }
}

} // namespace velmorin
