/*
 * Keeps the path and finished message of a decoding error in step as it passes outward. The
 * message is stored because what() returns a pointer into it, which addOuterStep can invalidate.
 */
#include "protocol/records/coding/decode_error.hpp"

namespace velmorin {

DecodeError::DecodeError(Kind kind, std::vector<PathItem> path, std::string description)
    : kind_(kind), path_(std::move(path)), description_(std::move(description)) {
    composeMessage();
}

// Inner steps arrive first: 0, then "b", reads "b[0]".
void DecodeError::addOuterStep(PathItem step) {
    path_.insert(path_.begin(), std::move(step));
    composeMessage();
}

void DecodeError::composeMessage() {
    const std::string where = pathText();
    message_ = where.empty() ? description_ : where + ": " + description_;
}

std::string DecodeError::pathText() const {
    std::string text;
    for (const PathItem& item : path_) {
        if (const auto* name = std::get_if<std::string>(&item)) {
            // Only names take a dot, and not at the start.
            if (!text.empty()) {
                text += '.';
            }
            text += *name;
        } else {
            text += '[' + std::to_string(std::get<std::size_t>(item)) + ']';
        }
    }
    return text;
}

} // namespace velmorin
