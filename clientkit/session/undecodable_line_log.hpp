#pragma once
// Lines from the server that cannot be decoded are logged with their reason, never their content, and
// at most `perMinute` of them a minute, so a server sending nothing but garbage cannot flood the log.
// The lines left out are counted; the count is logged with the next line that is. A burst of such
// lines is told to the member once: a line starts a burst when none was told of in the last minute.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

class FrameError;

class UndecodableLineLog {
public:
    static constexpr int perMinute = 10;
    using Write = std::function<void(std::string_view)>;

    // Without a writer, lines go to the connection channel as errors.
    explicit UndecodableLineLog(Write write = {});

    // One line of `bytes` bytes failed with `error` at `now` (a continuous clock).
    void note(const FrameError& error, std::size_t bytes, std::chrono::nanoseconds now);

    // True when a line skipped at `now` is the first the member should hear of in a minute.
    bool startsBurst(std::chrono::nanoseconds now);

    // Why a line failed, holding nothing the server chose except names that are plain identifiers.
    static std::string reason(const FrameError& error);

private:
    Write write_;
    std::optional<std::chrono::nanoseconds> minuteStart_;
    int loggedThisMinute_ = 0;
    int64_t leftOut_ = 0;
    std::optional<std::chrono::nanoseconds> burstStart_;
};

} // namespace velmorin
