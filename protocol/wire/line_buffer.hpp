#pragma once
// Collects the bytes of one connection and cuts complete lines off the front. Chunk borders have
// nothing to do with line borders, so the unfinished rest is held until its line feed arrives, but
// never more of it than the limit.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class LineBuffer {
public:
    // The one way an append fails: more of an unfinished line is held than the limit allows.
    class Overflow : public std::runtime_error {
    public:
        enum class Reason { lineTooLong };
        Overflow() : std::runtime_error("line too long") {}
        Reason reason() const { return Reason::lineTooLong; }
        bool operator==(const Overflow&) const { return true; }
    };

    // Any limit is accepted; with a negative one every append fails.
    explicit LineBuffer(int64_t limit) : limit_(limit) {}

    // Adds a chunk (possibly empty) and returns the lines it completed, oldest first, without their
    // line feeds. Empty lines are skipped; a carriage return is an ordinary byte. Throws Overflow when
    // the unfinished rest exceeds the limit; the call then returns none of its lines and the buffer
    // keeps the whole rest.
    std::vector<std::string> append(std::string_view chunk);

    // The bytes not yet returned as lines.
    const std::string& buffer() const { return buffer_; }
    int64_t limit() const { return limit_; }

private:
    std::string buffer_;
    int64_t limit_;
};

} // namespace velmorin
