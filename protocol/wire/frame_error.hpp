#pragma once
// Why a received line did not decode into a message of the set being read.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace velmorin {

class FrameError : public std::exception {
public:
    enum class Kind {
        // Not a well-formed frame of the set, or its message could not be read; text() is the detail.
        malformed,
        // Well formed, but the message name is not one of the set's; text() is the name.
        unknownMessage,
    };

    static FrameError malformed(std::optional<int64_t> tag, std::string detail);
    static FrameError unknownMessage(std::optional<int64_t> tag, std::string name);

    Kind kind() const { return kind_; }
    // Absent only when the tag itself could not be read, so a failed request can still be matched.
    std::optional<int64_t> tag() const { return tag_; }
    // The detail of a malformed frame, or the unknown name.
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return message_.c_str(); }

    bool operator==(const FrameError& other) const {
        return kind_ == other.kind_ && tag_ == other.tag_ && text_ == other.text_;
    }

private:
    FrameError(Kind kind, std::optional<int64_t> tag, std::string text);

    Kind kind_;
    std::optional<int64_t> tag_;
    std::string text_;
    std::string message_;
};

} // namespace velmorin
