/*
 * Derives a room's identity by lowercasing its name: "Lobby" and "lobby" match.
 */
#include "protocol/records/admin/admin_room.hpp"

#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {

OutsideWords AdminRoom::id() const {
    return unicode::lowercased(utf8Of(name));
}

} // namespace velmorin
