// The server set's construction and assignment, in terms of its copy, move and destruction (each
// compiled in a file of its own under sets/: each instantiates code for every case of the set).
#include "protocol/wire/server_message.hpp"

#include <memory>

namespace velmorin {

ServerMessage::ServerMessage() = default;

ServerMessage& ServerMessage::operator=(const ServerMessage& other) {
    if (this != &other) {
        ServerMessage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ServerMessage& ServerMessage::operator=(ServerMessage&& other) noexcept {
    // Destroying and constructing again needs neither the variant's assignment nor its visits.
    if (this != &other) {
        std::destroy_at(this);
        std::construct_at(this, std::move(other));
    }
    return *this;
}

} // namespace velmorin
