#pragma once
// How long each piece of the session's state lives, declared once per field, and the one mechanism
// that puts a field back to its starting value when its lifetime ends. A model keeps its values in a
// plain `State` struct and lists every field of it in its lifetime table; nothing is reset by a list
// kept by hand.
#include <vector>

namespace velmorin {

enum class Lifetime {
    // Until the connection is torn down, a reconnect included.
    connection,
    // Until the member signs off, or a sign-on fails.
    signOn,
    // Until another account signs on: kept across a sign-off, so that the same account coming back
    // finds its talks, and never shown to anyone else.
    account,
    // This computer's user's, across sessions and accounts.
    installation,
};

// One field of a model's state: its lifetime, and how it goes back to its start. `reset` puts the
// field of `state` back to its value in a default `State` and says whether that changed it;
// `announce` then runs on the model (the field's change signal, or a step with effects of its own).
template <class Model, class State = typename Model::State> struct Lived {
    Lifetime lifetime;
    bool (*reset)(State& state);
    void (Model::*announce)();
};

template <class Member> struct MemberOf;
template <class T, class Owner> struct MemberOf<T Owner::*> {
    using Type = T;
    using Class = Owner;
};

template <auto field, class Model>
Lived<Model, typename MemberOf<decltype(field)>::Class> lived(Lifetime lifetime, void (Model::*announce)()) {
    using State = typename MemberOf<decltype(field)>::Class;
    return {lifetime,
            [](State& state) {
                auto start = State{}.*field;
                if constexpr (requires { start == start; }) {
                    if (state.*field == start) {
                        return false;
                    }
                }
                state.*field = std::move(start);
                return true;
            },
            announce};
}

// Every field whose lifetime ended goes back to its start; each change is announced after all fields
// are back, so that no observer sees half of a reset.
template <class Model, class State>
void endLifetime(Model& model, State& state, const std::vector<Lived<Model, State>>& table,
                 Lifetime lifetime) {
    std::vector<void (Model::*)()> changed;
    for (const auto& field : table) {
        if (field.lifetime == lifetime && field.reset(state) && field.announce != nullptr) {
            changed.push_back(field.announce);
        }
    }
    for (auto announce : changed) {
        (model.*announce)();
    }
}

// The state with every field of the given lifetime back at its start: what is left of it for whoever
// comes after that lifetime.
template <class Model, class State>
State withoutLifetime(State state, const std::vector<Lived<Model, State>>& table, Lifetime lifetime) {
    for (const auto& field : table) {
        if (field.lifetime == lifetime) {
            field.reset(state);
        }
    }
    return state;
}

// Holds a model's state and ends its lifetimes through the model's table (`Model::lifetimes()`).
template <class Model, class StateType> class StateHolder {
public:
    using State = StateType;

    const State& state() const { return state_; }

    void end(Lifetime lifetime) {
        endLifetime(static_cast<Model&>(*this), state_, Model::lifetimes(), lifetime);
    }
    static State without(State state, Lifetime lifetime) {
        return withoutLifetime(std::move(state), Model::lifetimes(), lifetime);
    }

protected:
    // Stores the value; announces only when it differs from the current one.
    template <class T> void assign(T State::*field, T value, void (Model::*signal)()) {
        if (state_.*field == value) {
            return;
        }
        state_.*field = std::move(value);
        (static_cast<Model*>(this)->*signal)();
    }

    State state_;
};

} // namespace velmorin
