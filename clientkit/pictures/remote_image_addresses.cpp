#include "clientkit/pictures/remote_image_addresses.hpp"

#include <array>
#include <cstdint>

namespace velmorin {
namespace {

struct IPv4Block {
    uint32_t start;
    int prefix;
};

// Every IPv4 block that is not an ordinary unicast address on the public internet.
constexpr std::array<IPv4Block, 10> internalIPv4{{
    {0x00000000, 8},  // "this network", 0.0.0.0 included
    {0x0A000000, 8},  // private
    {0x64400000, 10}, // shared address space of carrier-grade NAT
    {0x7F000000, 8},  // loopback
    {0xA9FE0000, 16}, // link-local
    {0xAC100000, 12}, // private
    {0xC0A80000, 16}, // private
    {0xE0000000, 4},  // multicast
    {0xF0000000, 4},  // reserved, broadcast included
    {0xFFFFFFFF, 32}, // broadcast
}};

bool isPublicIPv4(uint32_t address) {
    for (const IPv4Block& block : internalIPv4) {
        const uint32_t mask = block.prefix == 0 ? 0 : ~uint32_t{0} << (32 - block.prefix);
        if ((address & mask) == block.start) {
            return false;
        }
    }
    return true;
}

uint32_t lastFourBytes(const Q_IPV6ADDR& bytes) {
    return uint32_t{bytes[12]} << 24 | uint32_t{bytes[13]} << 16 | uint32_t{bytes[14]} << 8 |
           uint32_t{bytes[15]};
}

bool startsWith(const Q_IPV6ADDR& bytes, std::initializer_list<uint8_t> prefix) {
    int at = 0;
    for (const uint8_t byte : prefix) {
        if (bytes[at++] != byte) {
            return false;
        }
    }
    return true;
}

uint32_t sixToFourRelay(const Q_IPV6ADDR& bytes) {
    return uint32_t{bytes[2]} << 24 | uint32_t{bytes[3]} << 16 | uint32_t{bytes[4]} << 8 | uint32_t{bytes[5]};
}

bool isPublicIPv6(const Q_IPV6ADDR& bytes) {
    // ::/96 holds the unspecified and loopback addresses and the old IPv4-compatible form; ::ffff:0:0/96
    // maps IPv4 addresses and ::ffff:0:0:0/96 translates them; 64:ff9b::/96 reaches IPv4 through NAT64.
    // Each carries an IPv4 address.
    if (startsWith(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) ||
        startsWith(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}) ||
        startsWith(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}) ||
        startsWith(bytes, {0x00, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0})) {
        return isPublicIPv4(lastFourBytes(bytes));
    }
    // 64:ff9b:1::/48 is NAT64 for one network's own use: where in it the IPv4 address sits is that
    // network's choice, and what it reaches is its own, so none of it counts as public.
    if (startsWith(bytes, {0x00, 0x64, 0xFF, 0x9B, 0x00, 0x01})) {
        return false;
    }
    // 2002::/16, 6to4, carries its relay's IPv4 address in the next 32 bits.
    if (startsWith(bytes, {0x20, 0x02})) {
        return isPublicIPv4(sixToFourRelay(bytes));
    }
    // 2001::/32, Teredo, carries its client's IPv4 address in the last 32 bits with every bit turned
    // over; a relay would carry the fetch on to that address.
    if (startsWith(bytes, {0x20, 0x01, 0x00, 0x00})) {
        return isPublicIPv4(~lastFourBytes(bytes));
    }
    const uint8_t first = bytes[0];
    const uint8_t second = bytes[1];
    if (first == 0) {
        return false; // the rest of ::/8, reserved
    }
    if ((first & 0xFE) == 0xFC) {
        return false; // unique local, fc00::/7
    }
    if (first == 0xFE && (second & 0xC0) == 0x80) {
        return false; // link-local, fe80::/10
    }
    if (first == 0xFE && (second & 0xC0) == 0xC0) {
        return false; // site-local, fec0::/10
    }
    return first != 0xFF; // multicast
}

} // namespace

bool isPublicAddress(const QHostAddress& address) {
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return isPublicIPv4(address.toIPv4Address());
    case QAbstractSocket::IPv6Protocol:
        return isPublicIPv6(address.toIPv6Address());
    case QAbstractSocket::AnyIPProtocol:
    case QAbstractSocket::UnknownNetworkLayerProtocol:
        return false;
    }
    return false;
}

bool isOwnServer(const QString& host, const std::optional<QString>& ownServer) {
    if (!ownServer || ownServer->isEmpty() || host.isEmpty()) {
        return false;
    }
    QString own = *ownServer;
    if (own.startsWith('[') && own.endsWith(']')) {
        own = own.mid(1, own.size() - 2);
    }
    const QHostAddress hostAddress(host);
    const QHostAddress ownAddress(own);
    if (!hostAddress.isNull() || !ownAddress.isNull()) {
        return hostAddress.isEqual(ownAddress, QHostAddress::StrictConversion) && !hostAddress.isNull();
    }
    return host.compare(own, Qt::CaseInsensitive) == 0;
}

} // namespace velmorin
