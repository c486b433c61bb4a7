#pragma once
// How long the member has not touched keyboard or mouse. Known on an X11 display through its
// screen-saver extension; unknown elsewhere (a Wayland session, no display), where nobody goes idle.
#include <chrono>
#include <memory>
#include <optional>

namespace velmorin {

class IdleSource {
public:
    virtual ~IdleSource() = default;

    // The time since the last input event, or nothing when it cannot be known.
    virtual std::optional<std::chrono::milliseconds> sinceLastInput() = 0;

    // The X11 source when the session's display is X11 and has the extension, else an unknown one.
    static std::unique_ptr<IdleSource> system();
    static std::unique_ptr<IdleSource> unknown();
};

// A source that reports what a test sets.
class ManualIdleSource final : public IdleSource {
public:
    std::optional<std::chrono::milliseconds> sinceLastInput() override { return value_; }
    void set(std::optional<std::chrono::milliseconds> value) { value_ = value; }

private:
    std::optional<std::chrono::milliseconds> value_;
};

} // namespace velmorin
