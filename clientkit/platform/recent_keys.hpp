#pragma once
// Keys in the order they were last used, for bookkeeping kept for a bounded number of recent keys: the
// holder makes a key the newest at each use and lets the oldest go once more than its bound are held.
// Each step costs the same however many are held.
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmorin {

class RecentKeys {
public:
    // Makes the key the newest; true when it was not held.
    bool use(const std::string& key) {
        if (const auto found = places_.find(key); found != places_.end()) {
            order_.splice(order_.end(), order_, found->second);
            return false;
        }
        places_.emplace(key, order_.insert(order_.end(), key));
        return true;
    }
    // True when it was held.
    bool forget(const std::string& key) {
        const auto found = places_.find(key);
        if (found == places_.end()) {
            return false;
        }
        order_.erase(found->second);
        places_.erase(found);
        return true;
    }
    // The oldest key, no longer held; none when none is.
    std::optional<std::string> takeOldest() {
        if (order_.empty()) {
            return std::nullopt;
        }
        std::string oldest = std::move(order_.front());
        places_.erase(oldest);
        order_.pop_front();
        return oldest;
    }
    bool contains(const std::string& key) const { return places_.contains(key); }
    std::size_t size() const { return order_.size(); }
    void clear() {
        places_.clear();
        order_.clear();
    }

private:
    std::list<std::string> order_;
    std::unordered_map<std::string, std::list<std::string>::iterator> places_;
};

} // namespace velmorin
