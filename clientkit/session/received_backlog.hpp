#pragma once
// The server's lines that were read but not handled yet, oldest first, and how the connection ended
// behind them when it did. The session handles them a slice at a time, so that a burst that arrives
// in one read never holds the window for longer than a slice; what is kept is counted in bytes, so
// that reading can stop while handling is behind and a flooding server can't make it grow for ever.
#include "clientkit/net/server_connection.hpp"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class ReceivedBacklog {
public:
    // A slice ends after this long or this many lines, whichever comes first; the rest waits for the
    // event loop's next turn, after the window has painted and taken input. Half a frame: each turn
    // also pays for a paint of what changed, so much shorter slices make a burst take longer in all.
    static constexpr std::chrono::milliseconds sliceBudget{8};
    static constexpr int linesPerSlice = 1'000;
    // Reading stops while more than this is kept, and starts again once handling has brought it under
    // the lower mark: a gap between them, so that a flood doesn't switch reading on and off every line.
    static constexpr std::size_t stopReadingBytes = 512 * 1024;
    static constexpr std::size_t readAgainBytes = 128 * 1024;

    // How the connection ended: no error means the other end closed it.
    using Ending = std::optional<ConnectionError>;

    void add(std::vector<std::string> lines);
    // The oldest line, taken out.
    std::string take();
    bool empty() const { return lines_.empty(); }
    std::size_t bytes() const { return bytes_; }
    bool holdsTooMuch() const { return bytes_ > stopReadingBytes; }
    bool hasRoomAgain() const { return bytes_ <= readAgainBytes; }

    // The connection ended behind the lines kept: nothing more is added, and the ending is due once
    // they are handled.
    void endBehind(Ending ending) { ending_ = std::move(ending); }
    bool hasEnded() const { return ending_.has_value(); }
    // The ending, taken out once every line before it was handled.
    std::optional<Ending> takeDueEnding();

    void clear();

private:
    std::deque<std::string> lines_;
    std::size_t bytes_ = 0;
    std::optional<Ending> ending_;
};

} // namespace velmorin
