/*
 * Carries frames between sockets and a server built on it. Bytes that arrive gather in the peer's
 * buffer, readFrames() cuts them into frames for frame(), and send() numbers the replies. A
 * handler may cut a connection, which erases its Peer, so peers are looked up by socket again
 * rather than kept.
 */
#include "testing/aim/flap_peers.hpp"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmorin::aimtest {

void FlapPeers::accept(QTcpServer& server, int role) {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        Peer& peer = peers_[socket];
        peer.socket = socket;
        peer.role = role;
        peer.sequence = static_cast<uint16_t>(QRandomGenerator::global()->bounded(0x8000));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (Peer* found = peerOf(socket)) {
                found->buffer.append(socket->readAll());
                readable(socket);
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { closed(socket); });
        joined(peer);
    }
}

void FlapPeers::closeAll() {
    // The map is emptied and the signals are cut before abort(), so closed() and left() don't run
    // for these peers.
    const auto peers = std::exchange(peers_, {});
    for (const auto& [socket, peer] : peers) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void FlapPeers::closed(QTcpSocket* socket) {
    const auto found = peers_.find(socket);
    if (found == peers_.end()) {
        return;
    }
    // Copied before the erase; after it, peerOf() finds just the member's other connections, so
    // left() waits for the last one.
    const std::string member = found->second.member;
    peers_.erase(found);
    socket->deleteLater();
    if (!member.empty() && peerOf(member) == nullptr) {
        left(member);
    }
}

FlapPeers::Peer* FlapPeers::peerOf(const std::string& member) {
    for (auto& [socket, peer] : peers_) {
        // Connections not yet claimed share the empty member, so an empty name matches none of
        // them.
        if (!member.empty() && peer.member == member) {
            return &peer;
        }
    }
    return nullptr;
}

FlapPeers::Peer* FlapPeers::peerOf(QTcpSocket* socket) {
    const auto found = peers_.find(socket);
    return found != peers_.end() ? &found->second : nullptr;
}

void FlapPeers::claim(Peer& peer, const std::string& member) {
    if (Peer* older = peerOf(member)) {
        // Cleared first, because abort() can lead straight to closed(), which would report the
        // member as gone while the new connection takes over.
        older->member.clear();
        older->socket->abort();
    }
    peer.member = member;
}

void FlapPeers::drop(const std::string& name) {
    if (Peer* peer = peerOf(key(name))) {
        peer->socket->abort();
    }
}

void FlapPeers::send(Peer& peer, uint8_t channel, const QByteArray& payload) {
    // The 16-bit number wraps from 65535 to 0.
    sendRaw(peer, flap(channel, peer.sequence++, payload));
}

qint64 FlapPeers::unsentTo(const std::string& name) const {
    qint64 unsent = 0;
    for (const auto& [socket, peer] : peers_) {
        if (peer.member == key(name)) {
            unsent += socket->bytesToWrite();
        }
    }
    return unsent;
}

void FlapPeers::sendRaw(Peer& peer, const QByteArray& bytes) {
    if (keepsFrames_) {
        frames_.push_back({false, peer.member, bytes});
    }
    peer.socket->write(bytes);
}

void FlapPeers::readFrames(QTcpSocket* socket) {
    while (Peer* peer = peerOf(socket)) {
        std::optional<Flap> next;
        try {
            next = takeFlap(peer->buffer);
            if (!next) {
                return;
            }
            if (keepsFrames_) {
                // takeFlap() has removed the bytes from the buffer, so the record is rebuilt from
                // the fields.
                frames_.push_back({true, peer->member, flap(next->channel, next->sequence, next->payload)});
            }
            // A handler that reads past its body's end lands in the catch below too.
            frame(*peer, *next);
        } catch (const ShortFrame&) {
            // A frame too short for what it names: the connection is cut as a real server would.
            socket->abort();
            return;
        }
    }
}

} // namespace velmorin::aimtest
