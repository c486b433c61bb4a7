/*
 * Builds the error for a line that could not be decoded; the two factories fix the kind, and the
 * constructor composes the what() text once, so what() only returns a stored string.
 */
#include "protocol/wire/frame_error.hpp"

namespace velmorin {

FrameError::FrameError(Kind kind, std::optional<int64_t> tag, std::string text)
    : kind_(kind), tag_(tag), text_(std::move(text)) {
    // Reads the member text_, since the parameter has been moved from.
    switch (kind_) {
    case Kind::malformed:
        message_ = "malformed frame: " + text_;
        break;
    case Kind::unknownMessage:
        message_ = "unknown message \"" + text_ + "\"";
        break;
    }
}

FrameError FrameError::malformed(std::optional<int64_t> tag, std::string detail) {
    return FrameError(Kind::malformed, tag, std::move(detail));
}

FrameError FrameError::unknownMessage(std::optional<int64_t> tag, std::string name) {
    return FrameError(Kind::unknownMessage, tag, std::move(name));
}

} // namespace velmorin
