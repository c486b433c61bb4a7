#pragma once
// A server the test writes to byte by byte and flushes at once, so that what it sent is waiting in the
// client's socket before the client's event loop has read it. It welcomes the first sign-on.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/event_loop_turns.hpp"
#include "clientkit/tests/eventually.hpp"
#include "protocol/wire/line_buffer.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace velmorin::testing {

class RawServer {
public:
    RawServer() {
        listener_.listen(QHostAddress::LocalHost);
        QObject::connect(&listener_, &QTcpServer::newConnection,
                         [this] { socket_ = listener_.nextPendingConnection(); });
    }

    uint16_t port() const { return listener_.serverPort(); }

    // Waits for the next message of this case from the client, passing over others; true with its tag
    // once it came.
    template <class T> bool waitFor(std::optional<int64_t>* tag = nullptr) {
        return eventually([&] {
            readClient();
            while (!unseen_.empty()) {
                const Frame<ClientMessage> frame = std::move(unseen_.front());
                unseen_.pop_front();
                if (std::holds_alternative<T>(frame.message)) {
                    if (tag != nullptr) {
                        *tag = frame.tag;
                    }
                    return true;
                }
            }
            return false;
        });
    }

    // The tags of the next `count` messages of this case, in the order they came.
    template <class T> std::vector<int64_t> tagsOf(std::size_t count) {
        std::vector<int64_t> tags;
        std::optional<int64_t> tag;
        while (tags.size() < count && waitFor<T>(&tag)) {
            tags.push_back(tag.value_or(-1));
        }
        return tags;
    }

    void write(const std::string& bytes) {
        socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket_->flush();
    }
    void write(const ServerMessage& message, std::optional<int64_t> re = std::nullopt) {
        write(LineCodec::encode(message, re));
    }
    // What was written and the network hasn't taken yet: it waits here while the client doesn't read.
    qint64 unsent() const { return socket_ != nullptr ? socket_->bytesToWrite() : 0; }
    // Ends the sending side once what was written has gone out, as a server that closes behind its last
    // line: a full close with the client's lines unread would be a reset, and a reset throws away what
    // the client has not read yet.
    void close() {
        EXPECT_TRUE(turnUntil([&] { return socket_->bytesToWrite() == 0; }));
        ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
    }

private:
    void readClient() {
        if (socket_ == nullptr) {
            return;
        }
        const QByteArray got = socket_->readAll();
        for (const std::string& line : buffer_.append(got.toStdString())) {
            unseen_.push_back(LineCodec::decodeClientFrame(line));
        }
    }

    QTcpServer listener_;
    QTcpSocket* socket_ = nullptr;
    LineBuffer buffer_{LineCodec::maxIncomingLineBytes};
    std::deque<Frame<ClientMessage>> unseen_;
};

} // namespace velmorin::testing
