// The read loop: a chunk's complete lines join the backlog, and the backlog is handled a slice a turn
// of the event loop, so that a burst in one read never holds the window for longer than a slice. The
// order of the lines, and of the connection's end behind them, is kept across slices and chunks.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

namespace velmorin {

void ChatClient::onReceived(const QByteArray& chunk) {
    if (backlog_.hasEnded()) {
        // Nothing is read past a line too long.
        return;
    }
    // The server answers: a loss from now on is the server's own.
    trustWait_.reset();
    std::vector<std::string> complete;
    try {
        complete = lines_.append(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
    } catch (const LineBuffer::Overflow&) {
        const std::string tooLong =
            "the server sent a line longer than " + std::to_string(lines_.limit()) + " bytes";
        Log::connection().error(tooLong + "; closing the connection");
        connection_->setReadingPaused(true);
        // The lines before it are still handled, in order; then the connection closes.
        onLost(ConnectionError{ConnectionError::Kind::lineTooLong, tooLong});
        return;
    }
    backlog_.add(std::move(complete));
    paceReading();
    askSlice();
}

void ChatClient::onLost(const std::optional<ConnectionError>& error) {
    if (backlog_.hasEnded()) {
        // The first ending stands: a line too long is not hidden behind the close that followed it.
        return;
    }
    if (backlog_.empty()) {
        connectionLost(error);
        return;
    }
    backlog_.endBehind(error);
}

void ChatClient::handleSlice() {
    sliceAsked_ = false;
    if (inSlice_) {
        // Reached from an event loop a line's handling runs: the slice running goes on when it returns.
        return;
    }
    const uint64_t serial = connectionSerial_;
    inSlice_ = true;
    QElapsedTimer clock;
    clock.start();
    for (int handled = 0; !backlog_.empty() && handled < ReceivedBacklog::linesPerSlice &&
                          !clock.hasExpired(ReceivedBacklog::sliceBudget.count());
         ++handled) {
        handleLine(backlog_.take());
        // The line may have signed off or reconnected; the old connection's rest is gone with it.
        if (serial != connectionSerial_ || connection_ == nullptr) {
            inSlice_ = false;
            return;
        }
    }
    inSlice_ = false;
    paceReading();
    if (!backlog_.empty()) {
        askSlice();
        return;
    }
    if (auto ending = backlog_.takeDueEnding()) {
        connectionLost(*ending);
        return;
    }
    judgeDeferredHeartbeats();
}

void ChatClient::askSlice() {
    if (sliceAsked_ || backlog_.empty()) {
        return;
    }
    // Queued even for the first lines of a chunk: what is queued while queued calls run waits for the
    // next turn, so a turn handles one slice however many chunks it delivers, and paints after it.
    sliceAsked_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, serial = connectionSerial_] {
            if (serial == connectionSerial_ && connection_ != nullptr) {
                handleSlice();
            }
        },
        Qt::QueuedConnection);
}

void ChatClient::paceReading() {
    if (connection_ == nullptr) {
        return;
    }
    Transcripts& logs = *environment_.services.transcripts;
    if (!waitingForLogs_ && logs.holdsTooMuch()) {
        waitingForLogs_ = true;
        logs.whenCaughtUp([self = QPointer<ChatClient>(this)] {
            if (self) {
                self->waitingForLogs_ = false;
                self->paceReading();
            }
        });
    }
    if (backlog_.holdsTooMuch() || waitingForLogs_) {
        connection_->setReadingPaused(true);
    } else if (backlog_.hasRoomAgain() && !backlog_.hasEnded()) {
        connection_->setReadingPaused(false);
    }
}

void ChatClient::handleLine(const std::string& line) {
    std::optional<Frame<ServerMessage>> frame;
    try {
        frame = LineCodec::decodeServerFrame(line);
    } catch (const FrameError& error) {
        skipUndecodableLine(error, line.size());
        return;
    }
    const uint64_t serial = connectionSerial_;
    if (frame->tag) {
        if (auto pending = pendingReplies_.extract(*frame->tag)) {
            const bool consumed = answerRequest(pending.mapped(), *frame->tag, frame->message);
            if (consumed || serial != connectionSerial_ || connection_ == nullptr) {
                return;
            }
        }
    }
    handle(frame->message);
}

void ChatClient::skipUndecodableLine(const FrameError& error, std::size_t bytes) {
    undecodableLines_.note(error, bytes, timers_.now());
    const bool failedARequest = undecodableLine(error);
    if (!failedARequest && error.kind() != FrameError::Kind::unknownMessage &&
        undecodableLines_.startsBurst(timers_.now())) {
        setLastError(Sentence::words(std::string(skippedLineText)));
    }
}

bool ChatClient::undecodableLine(const FrameError& error) {
    if (!error.tag()) {
        return false;
    }
    auto pending = pendingReplies_.extract(*error.tag());
    if (!pending) {
        return false;
    }
    // The answer came but cannot be read: its request fails now, with a failure the window shows. The
    // stand-in error is the request's alone; the dispatcher never sees it.
    Log::connection().error("the answer to request " + std::to_string(*error.tag()) + " (" +
                            std::string(pending.mapped().request) +
                            ") couldn't be decoded; the request failed");
    pending.mapped().deadline.reset();
    failRequest(pending.mapped(), unreadableAnswerText);
    return true;
}

} // namespace velmorin
