#include "protocol/wire/line_buffer.hpp"

namespace velmorin {

std::vector<std::string> LineBuffer::append(std::string_view chunk) {
    // Only the new bytes can hold a line feed: the held rest had none after the previous append.
    const std::size_t searchFrom = buffer_.size();
    buffer_.append(chunk);

    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t end = buffer_.find('\n', searchFrom);
    while (end != std::string::npos) {
        if (end > start) {
            lines.emplace_back(buffer_, start, end - start);
        }
        start = end + 1;
        end = buffer_.find('\n', start);
    }
    // Cut once, so that many short lines in one chunk do not move the rest again and again.
    buffer_.erase(0, start);

    if (limit_ < 0 || buffer_.size() > static_cast<uint64_t>(limit_)) {
        throw Overflow();
    }
    return lines;
}

} // namespace velmorin
