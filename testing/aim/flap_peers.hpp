#pragma once
// The connections of a loopback FLAP server (OSCAR or TOC): each peer's socket, unread bytes, outgoing
// sequence number and member, with every frame both ways recorded.
#include "testing/aim/aim_frames.hpp"

#include <QObject>

#include <map>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace velmorin::aimtest {

class FlapPeers : public QObject {
    Q_OBJECT

public:
    struct Frame {
        bool fromClient = false;
        // The member's key once known; empty before.
        std::string member;
        QByteArray bytes;
    };

    const std::vector<Frame>& frames() const { return frames_; }
    // A flood of many frames is sent unrecorded, so that the server costs what a real one would.
    void keepFrames(bool keep) { keepsFrames_ = keep; }
    // The bytes sent to a member's connections that its socket still holds.
    qint64 unsentTo(const std::string& name) const;
    // Cuts a member's connection without a word.
    void drop(const std::string& name);

protected:
    struct Peer {
        QTcpSocket* socket = nullptr;
        // Which of the server's listeners took it.
        int role = 0;
        QByteArray buffer;
        uint16_t sequence = 0;
        std::string member;
        // Sign-on state of the server's own: a challenge sent, the greeting read.
        std::string challenge;
        bool greeted = false;
    };

    using QObject::QObject;

    // Takes every waiting connection of the listener.
    void accept(QTcpServer& server, int role);
    // Aborts every connection.
    void closeAll();
    Peer* peerOf(const std::string& member);
    Peer* peerOf(QTcpSocket* socket);
    // The connection becomes the member's; one the member had before is cut (signed on elsewhere).
    void claim(Peer& peer, const std::string& member);
    void send(Peer& peer, uint8_t channel, const QByteArray& payload);
    // Raw bytes, recorded as sent.
    void sendRaw(Peer& peer, const QByteArray& bytes);
    // Hands every whole frame in the peer's buffer to frame(); a broken one cuts the connection.
    void readFrames(QTcpSocket* socket);

    // Called when bytes arrived; by default they are frames.
    virtual void readable(QTcpSocket* socket) { readFrames(socket); }
    virtual void frame(Peer& peer, const Flap& frame) = 0;
    // The member's last connection closed.
    virtual void left(const std::string& member) = 0;
    // A new connection was taken.
    virtual void joined(Peer& peer) { (void)peer; }

private:
    void closed(QTcpSocket* socket);

    std::map<QTcpSocket*, Peer> peers_;
    std::vector<Frame> frames_;
    bool keepsFrames_ = true;
};

} // namespace velmorin::aimtest
