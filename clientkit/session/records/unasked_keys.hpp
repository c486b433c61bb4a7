#pragma once
// Which of a collection's keys the member asked for (a room they chose to enter, a chat they started,
// joined or changed) and which the server added unasked. An unasked room or chat is taken like an asked
// one, so the member sees it; but their number is the server's choice, so only the newest `most` of them
// stay: one more lets the oldest unasked go, for the holder to forget, counted. The keys asked for and
// not yet answered are kept by the same rule: a member asks for a few at a time.
#include "protocol/keeping/kept.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace velmorin {

class UnaskedKeys {
public:
    explicit UnaskedKeys(std::size_t most = Keeping::kept) : awaited_(most), unasked_(most) {}

    // The member asked for the key: its state, when it comes, is theirs.
    void expect(const std::string& key) { awaited_.insert(key); }
    // The answer to the member's ask is in, or never will be.
    void answered(const std::string& key) { awaited_.erase(key); }
    bool awaits(const std::string& key) const { return awaited_.contains(key); }

    // The key's state came, for a key the holder didn't have: true when the member asked for it. One
    // nobody asked for joins the newest unasked, and the oldest past the bound is handed to `letGo(key)`.
    template <class LetGo> bool arrived(const std::string& key, LetGo&& letGo) {
        if (awaited_.erase(key)) {
            unasked_.erase(key);
            return true;
        }
        unasked_.insert(key, std::forward<LetGo>(letGo));
        return false;
    }
    // The member asked for a key the holder has: it is theirs from now on.
    void owned(const std::string& key) {
        awaited_.erase(key);
        unasked_.erase(key);
    }
    // The holder let the key go (the member left, the server closed it).
    void forget(const std::string& key) { unasked_.erase(key); }
    // The key goes by another name now, unasked or not as it was.
    void renamed(const std::string& from, const std::string& to) {
        if (unasked_.erase(from)) {
            unasked_.insert(to);
        }
    }
    void clear() {
        awaited_.clear();
        unasked_.clear();
    }

    bool isUnasked(const std::string& key) const { return unasked_.contains(key); }
    std::size_t unasked() const { return unasked_.size(); }
    // How many unasked keys the bound let go.
    uint64_t letGo() const { return unasked_.letGo(); }

    bool operator==(const UnaskedKeys&) const = default;

private:
    Keeping::KeptSet<std::string> awaited_;
    Keeping::KeptSet<std::string> unasked_;
};

} // namespace velmorin
