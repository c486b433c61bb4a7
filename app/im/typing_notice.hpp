#pragma once
// Whether the other side was told that the member is typing, and by which account: an emptied draft,
// or a window closed with one, tells that account's peers that the typing stopped, never as another
// account that signed on meanwhile.
#include <cstdint>
#include <optional>

namespace velmorin {

class Account;

class TypingNotice {
public:
    explicit TypingNotice(const Account& account) : account_(account) {}

    // The draft became empty or not: whether to tell the other side.
    bool changed(bool typing);
    // Whether a window closing now tells that the typing stopped.
    bool stopsOnClose() const;

private:
    const Account& account_;
    bool typing_ = false;
    std::optional<int64_t> as_;
};

} // namespace velmorin
