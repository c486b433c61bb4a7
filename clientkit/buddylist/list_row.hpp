#pragma once
// One row of the buddy list: a member of the service, or a buddy of an outside network with the
// connection that reports it and the outside group it is listed under.
#include "oscar/session/aim_values.hpp"
#include "protocol/records/presence.hpp"

#include <string>
#include <variant>

namespace velmorin {

class NetworkConnection;

// The group text of outside rows in the offline section.
inline const std::string offlineMarker = std::string(1, '\0') + "offline";

class ListRow {
public:
    struct Outside {
        OSCARBuddy buddy;
        NetworkConnection* connection;
        std::string group;
    };

    static ListRow velmorin(Presence presence);
    static ListRow aim(OSCARBuddy buddy, NetworkConnection& connection, std::string group);

    // A member's lower-cased name; for an outside buddy NUL, "aim:", the connection's UUID, ":", the
    // group, NUL and the normalized screen name. The two kinds never collide.
    const std::string& id() const { return id_; }
    // As given, not normalized.
    const std::string& name() const;
    // Strictly before by lower-cased name, compared by code point; equal names are not ordered.
    static bool byName(const ListRow& a, const ListRow& b);
    // What byName compares: the lower-cased name in NFC, whose UTF-8 bytes order as its code points.
    const std::string& sortKey() const { return sortKey_; }
    static std::string sortKey(std::string_view name);
    // Lower case in the root locale, with a quick path for ASCII names, the common case.
    static std::string lowered(std::string_view name);
    // The key of an outside buddy's screen name: lower case without spaces (OSCAR::normalize).
    static std::string screenNameKey(std::string_view name);

    const Presence* presence() const { return std::get_if<Presence>(&row_); }
    const Outside* outside() const { return std::get_if<Outside>(&row_); }

private:
    explicit ListRow(std::variant<Presence, Outside> row);
    std::variant<Presence, Outside> row_;
    std::string id_;
    std::string sortKey_;
};

} // namespace velmorin
