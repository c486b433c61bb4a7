#pragma once
// Which machines a picture address from elsewhere may reach. A picture named by the server or another
// member is fetched from the public internet only: never from this computer or the member's own network,
// where it could reach services that trust whoever is on the inside. The member's own server is the one
// exception, since it may well run on this computer or the member's network.
#include <QHostAddress>
#include <QString>

#include <optional>

namespace velmorin {

// False for loopback, unspecified, private, shared (carrier-grade NAT), link-local, unique-local and
// site-local addresses, for multicast, broadcast and reserved ones, and for the IPv6 forms that carry
// such an IPv4 address inside (mapped, compatible and NAT64).
bool isPublicAddress(const QHostAddress& address);

// Whether the host of an address is the member's own server: the same name ignoring case, or the same
// IP address however it is written.
bool isOwnServer(const QString& host, const std::optional<QString>& ownServer);

} // namespace velmorin
