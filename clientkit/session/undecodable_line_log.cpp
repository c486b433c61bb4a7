/*
 * Turns a failed server line into a short log entry and decides when the member should hear of
 * such lines. note() counts lines in a window of one minute, writes the first ones through the
 * writer and tallies the rest, while reason() rebuilds the error in fixed wording so that server
 * text gets through only as a plain name. startsBurst() keeps its own clock, so logging a line and
 * telling the member don't affect each other.
 */
#include "clientkit/session/undecodable_line_log.hpp"

#include "clientkit/logging/log.hpp"
#include "protocol/wire/frame_error.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// Message and field names are identifiers; anything else a server put there stays out of the log.
bool isPlainName(std::string_view text) {
    // Spaces, quotes, line breaks and bytes outside ASCII all fail here, so an accepted name can
    // neither break up a log line nor pass for other text.
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The detail after a message name: "wrong type for "<path>"", "missing "<field>"" or "invalid". A path
// may pass through keys the server chose (names of members), so only a missing field, which is one of
// ours, is named.
std::string payloadReason(std::string_view detail) {
    // The opening `missing "` is 9 characters and the closing quote 1, so a size above 10
    // guarantees a name between them: `missing "id"` has 12 characters and yields the 2 from
    // position 9.
    if (startsWith(detail, "missing \"") && detail.size() > 10 && detail.back() == '"') {
        const std::string_view field = detail.substr(9, detail.size() - 10);
        return isPlainName(field) ? "missing \"" + std::string(field) + "\"" : "a missing field";
    }
    if (startsWith(detail, "wrong type")) {
        return "a field of the wrong type";
    }
    return "an invalid value";
}

} // namespace

UndecodableLineLog::UndecodableLineLog(Write write) : write_(std::move(write)) {
    if (!write_) {
        write_ = [](std::string_view line) { Log::connection().error(line); };
    }
}

std::string UndecodableLineLog::reason(const FrameError& error) {
    const std::string& text = error.text();
    if (error.kind() == FrameError::Kind::unknownMessage) {
        return isPlainName(text) ? "unknown message \"" + text + "\"" : "an unknown message";
    }
    if (text == "not a JSON object") {
        return text;
    }
    if (startsWith(text, "expected exactly one message name")) {
        return "not exactly one message name";
    }
    // Tested before the split at the colon, and only for errors without a tag, so that the cause
    // is reported as the tag itself.
    if (!error.tag() && text.find(" must be an integer") != std::string::npos) {
        return "a tag that is not a whole number";
    }
    // Splits at the first colon and space: `join: missing "room"` keeps "join" as a plain name and
    // passes the remainder to payloadReason.
    const std::size_t colon = text.find(": ");
    if (colon != std::string::npos && isPlainName(std::string_view(text).substr(0, colon))) {
        return text.substr(0, colon) + ": " + payloadReason(std::string_view(text).substr(colon + 2));
    }
    return "unreadable";
}

bool UndecodableLineLog::startsBurst(std::chrono::nanoseconds now) {
    // Measured from the last burst that was told, not from the last bad line: lines at 0, 59 and
    // 60 seconds give true, false and true, however many came between.
    if (burstStart_ && now - *burstStart_ < std::chrono::minutes(1)) {
        return false;
    }
    burstStart_ = now;
    return true;
}

void UndecodableLineLog::note(const FrameError& error, std::size_t bytes, std::chrono::nanoseconds now) {
    // A window opens with the first line noted a minute or more after the previous one opened, so
    // the tally of omitted lines is written only when another bad line arrives.
    if (!minuteStart_ || now - *minuteStart_ >= std::chrono::minutes(1)) {
        minuteStart_ = now;
        loggedThisMinute_ = 0;
        if (leftOut_ > 0) {
            write_(std::to_string(leftOut_) +
                   " more lines from the server that couldn't be decoded were not logged");
            leftOut_ = 0;
        }
    }
    if (loggedThisMinute_ == perMinute) {
        ++leftOut_;
        return;
    }
    ++loggedThisMinute_;
    std::string line =
        "dropped a line from the server that couldn't be decoded (" + std::to_string(bytes) + " bytes";
    if (error.tag()) {
        line += ", tag " + std::to_string(*error.tag());
    }
    line += "): " + reason(error);
    // The tenth line carries the notice. With 12 lines in one window, ten are written, two are
    // counted, and the next window starts by reporting "2 more lines".
    if (loggedThisMinute_ == perMinute) {
        line += "; no more of these are logged this minute";
    }
    write_(line);
}

} // namespace velmorin
