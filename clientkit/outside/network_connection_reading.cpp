// The main connection's read loop: a chunk's outputs join the backlog, and the backlog is carried out
// a slice a turn of the event loop, by the same measure as the Velmorin session's lines, so that a
// burst of IMs never holds the windows for longer than a slice. Nothing more is read while the backlog
// holds anything: the rest of a flood waits in the socket. The order of the outputs, and of the
// connection's end behind them, is kept across slices and chunks.
#include "clientkit/outside/network_connection.hpp"
#include "clientkit/session/received_backlog.hpp"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace velmorin {
namespace {

std::span<const uint8_t> readBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

} // namespace

void NetworkConnection::askSlice() {
    if (sliceAsked_) {
        return;
    }
    sliceAsked_ = true;
    QTimer::singleShot(0, this, [this] { handleSlice(); });
}

void NetworkConnection::handleSlice() {
    sliceAsked_ = false;
    if (inSlice_) {
        // Reached from an event loop an output's handling runs: the slice running goes on when it returns.
        return;
    }
    inSlice_ = true;
    QElapsedTimer clock;
    clock.start();
    int handled = 0;
    while (handled < ReceivedBacklog::linesPerSlice &&
           !clock.hasExpired(ReceivedBacklog::sliceBudget.count())) {
        if (received_.empty()) {
            if (!connection_ || !session_ || connection_->socket->bytesAvailable() == 0 || waitsForLogs()) {
                break;
            }
            const QByteArray chunk = connection_->socket->read(largestRead);
            // The server answers: its sign-on may sit behind what it sent first.
            armSignOnDeadline();
            for (OSCAROutput& output : session_->received(readBytes(chunk))) {
                received_.emplace_back(std::move(output));
            }
            continue;
        }
        Received next = std::move(received_.front());
        received_.pop_front();
        ++handled;
        if (auto* output = std::get_if<OSCAROutput>(&next)) {
            perform({std::move(*output)});
            continue;
        }
        // An end behind a redirect that opened another connection is that old connection's, and no loss.
        auto& ended = std::get<Ended>(next);
        if (isCurrent(ended.serial)) {
            const Socket socket = *connection_;
            connection_.reset();
            drop(socket);
            if (session_) {
                perform(session_->connectionClosed(std::move(ended.error)));
            }
        }
    }
    inSlice_ = false;
    if (!received_.empty() ||
        (connection_ && session_ && !waitingForLogs_ && connection_->socket->bytesAvailable() > 0)) {
        askSlice();
    }
}

bool NetworkConnection::waitsForLogs() {
    if (waitingForLogs_) {
        return true;
    }
    if (!services_->transcripts || !services_->transcripts->holdsTooMuch()) {
        return false;
    }
    // What the server sends meanwhile waits in the socket, and then with the server.
    waitingForLogs_ = true;
    services_->transcripts->whenCaughtUp([self = QPointer<NetworkConnection>(this)] {
        if (self) {
            self->waitingForLogs_ = false;
            self->askSlice();
        }
    });
    return true;
}

void NetworkConnection::mainEnded(uint64_t serial, std::optional<std::string> error) {
    // An end is noted once, behind whatever arrived before it; the socket reports it twice.
    if (!isCurrent(serial) || std::any_of(received_.begin(), received_.end(), [](const Received& r) {
            return std::holds_alternative<Ended>(r);
        })) {
        return;
    }
    // Whatever arrived before the end reaches the session first.
    QTcpSocket& socket = *connection_->socket;
    while (session_ && socket.bytesAvailable() > 0) {
        for (OSCAROutput& output : session_->received(readBytes(socket.read(largestRead)))) {
            received_.emplace_back(std::move(output));
        }
    }
    received_.emplace_back(Ended{serial, std::move(error)});
    handleSlice();
}

} // namespace velmorin
