/*
 * Queues lines with a byte total kept in step, and releases the connection's ending only when the
 * queue is empty.
 */
#include "clientkit/session/received_backlog.hpp"

#include <utility>

namespace velmorin {

void ReceivedBacklog::add(std::vector<std::string> lines) {
    if (ending_) {
        return;
    }
    for (std::string& line : lines) {
        bytes_ += line.size();
        lines_.push_back(std::move(line));
    }
}

// Needs a kept line: front() on an empty deque is undefined.
std::string ReceivedBacklog::take() {
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    bytes_ -= line.size();
    return line;
}

std::optional<ReceivedBacklog::Ending> ReceivedBacklog::takeDueEnding() {
    if (!lines_.empty()) {
        return std::nullopt;
    }
    // The exchange clears the stored ending, so it is handed out once.
    return std::exchange(ending_, std::nullopt);
}

void ReceivedBacklog::clear() {
    lines_.clear();
    bytes_ = 0;
    ending_.reset();
}

} // namespace velmorin
