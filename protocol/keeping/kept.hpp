#pragma once
// The one keeping rule, as types: a collection that something from the other side can add to (a name,
// a room, a chat, a conversation it chooses) keeps at most `most` entries, the newest whole. Adding one
// more lets the oldest go, handed to the caller's `letGo` (to its chat log, say) and counted, so that a
// window can say how many went ("and 12,345 more"); of entries waiting for an answer, never the one on
// screen. Being looked up does not make an entry newer;
// `refresh` does, for a holder whose news should keep an entry kept. A collection keyed by what the
// member listed needs no bound and is a plain container; everything else is one of these, so that the
// bound is in the type and a flood of new keys costs bounded memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmorin::Keeping {

// How many of each kind are kept, unless a kind names its own bound.
inline constexpr std::size_t kept = 256;

// A collection keyed by what the member listed (their buddies, the rooms they asked to enter, the windows
// they opened): its size follows what the member did, so it needs no bound of its own. Written in the
// member's declaration, it says so where the source check over the session reads it.
template <class Collection> using MemberKeyed = Collection;
// A collection that one message replaces whole and nothing adds to (a directory, a list of devices): it
// costs in step with that message, which the line codec already bounds.
template <class Collection> using ReplacedWhole = Collection;

template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
class KeptMap {
public:
    using Entry = std::pair<const Key, Value>;
    using iterator = typename std::list<Entry>::iterator;
    using const_iterator = typename std::list<Entry>::const_iterator;

    explicit KeptMap(std::size_t most = kept) : most_(most == 0 ? 1 : most) {}
    KeptMap(const KeptMap& other) : most_(other.most_), letGoCount_(other.letGoCount_) { copyFrom(other); }
    KeptMap& operator=(const KeptMap& other) {
        if (this != &other) {
            clear();
            most_ = other.most_;
            letGoCount_ = other.letGoCount_;
            copyFrom(other);
        }
        return *this;
    }
    KeptMap(KeptMap&&) noexcept = default;
    KeptMap& operator=(KeptMap&&) noexcept = default;

    std::size_t most() const { return most_; }
    std::size_t size() const { return byKey_.size(); }
    bool empty() const { return byKey_.empty(); }
    // How many entries the bound let go since the collection began (a clear doesn't count).
    uint64_t letGo() const { return letGoCount_; }

    bool contains(const Key& key) const { return byKey_.contains(key); }
    Value* find(const Key& key) {
        const auto found = byKey_.find(key);
        return found == byKey_.end() ? nullptr : &found->second->second;
    }
    const Value* find(const Key& key) const {
        const auto found = byKey_.find(key);
        return found == byKey_.end() ? nullptr : &found->second->second;
    }
    Value valueOr(const Key& key, Value otherwise) const {
        const Value* found = find(key);
        return found != nullptr ? *found : std::move(otherwise);
    }

    // The entry under `key`, made newest; a new one is made from `value`, the oldest past the bound
    // handed to `letGo(key, value)` and dropped.
    template <class LetGo> Value& put(const Key& key, Value value, LetGo&& letGo) {
        if (const auto found = byKey_.find(key); found != byKey_.end()) {
            found->second->second = std::move(value);
            order_.splice(order_.end(), order_, found->second);
            return found->second->second;
        }
        return added(key, std::move(value), std::forward<LetGo>(letGo));
    }
    Value& put(const Key& key, Value value) { return put(key, std::move(value), ignore); }

    // For entries that wait for the member's answer, by the rule of WaitingList: an entry already there
    // takes the value in its place and keeps its place; a new key past the bound lets go the oldest that
    // `onScreen(key, value)` isn't true of, taken out and then handed to `letGo(key, value)`, and when
    // every one is on screen the newcomer is the one handed over. Both count as let go. Whether the
    // value is held now.
    template <class OnScreen, class LetGo>
    bool offer(const Key& key, Value value, OnScreen&& onScreen, LetGo&& letGo) {
        if (Value* found = find(key)) {
            *found = std::move(value);
            return true;
        }
        if (byKey_.size() < most_) {
            added(key, std::move(value), ignore);
            return true;
        }
        ++letGoCount_;
        const auto oldest = std::find_if(order_.begin(), order_.end(), [&](const Entry& entry) {
            return !onScreen(entry.first, entry.second);
        });
        if (oldest == order_.end()) {
            letGo(key, value);
            return false;
        }
        // Out of the collection before it is handed over, so that `letGo` reads the collection as it now is.
        std::list<Entry> gone;
        gone.splice(gone.end(), order_, oldest);
        byKey_.erase(gone.front().first);
        order_.emplace_back(key, std::move(value));
        byKey_.emplace(order_.back().first, std::prev(order_.end()));
        letGo(gone.front().first, gone.front().second);
        return true;
    }
    bool offer(const Key& key, Value value) {
        return offer(
            key, std::move(value), [](const Key&, const Value&) { return false; }, ignore);
    }

    // The entry under `key`, made with `Value{}` if there is none (then it is newest, and may let the
    // oldest go); an entry already there keeps its place.
    template <class LetGo> Value& at(const Key& key, LetGo&& letGo) {
        if (const auto found = byKey_.find(key); found != byKey_.end()) {
            return found->second->second;
        }
        return added(key, Value{}, std::forward<LetGo>(letGo));
    }
    Value& at(const Key& key) { return at(key, ignore); }

    // Makes the entry under `key` the newest; whether there was one.
    bool refresh(const Key& key) {
        const auto found = byKey_.find(key);
        if (found == byKey_.end()) {
            return false;
        }
        order_.splice(order_.end(), order_, found->second);
        return true;
    }

    bool erase(const Key& key) {
        const auto found = byKey_.find(key);
        if (found == byKey_.end()) {
            return false;
        }
        order_.erase(found->second);
        byKey_.erase(found);
        return true;
    }
    // Removes the entries `drop(key, value)` is true of; how many.
    template <class Drop> std::size_t eraseIf(Drop&& drop) {
        std::size_t dropped = 0;
        for (auto entry = order_.begin(); entry != order_.end();) {
            if (drop(entry->first, entry->second)) {
                byKey_.erase(entry->first);
                entry = order_.erase(entry);
                ++dropped;
            } else {
                ++entry;
            }
        }
        return dropped;
    }
    void clear() {
        byKey_.clear();
        order_.clear();
    }

    // Equal when they hold the same entries in the same order.
    friend bool operator==(const KeptMap& one, const KeptMap& other) {
        return one.size() == other.size() && std::equal(one.begin(), one.end(), other.begin());
    }

    // Oldest first.
    iterator begin() { return order_.begin(); }
    iterator end() { return order_.end(); }
    const_iterator begin() const { return order_.begin(); }
    const_iterator end() const { return order_.end(); }

private:
    static void ignore(const Key&, const Value&) {}

    template <class LetGo> Value& added(const Key& key, Value value, LetGo&& letGo) {
        while (byKey_.size() >= most_) {
            // Out of the collection before it is handed over, so that `letGo` may look at or change the
            // collection (forget the key again, say) without meeting the entry it is given.
            std::list<Entry> oldest;
            oldest.splice(oldest.end(), order_, order_.begin());
            byKey_.erase(oldest.front().first);
            ++letGoCount_;
            letGo(oldest.front().first, oldest.front().second);
        }
        order_.emplace_back(key, std::move(value));
        const auto placed = std::prev(order_.end());
        byKey_.emplace(placed->first, placed);
        return placed->second;
    }
    void copyFrom(const KeptMap& other) {
        for (const Entry& entry : other.order_) {
            order_.emplace_back(entry.first, entry.second);
            byKey_.emplace(order_.back().first, std::prev(order_.end()));
        }
    }

    std::size_t most_;
    uint64_t letGoCount_ = 0;
    std::list<Entry> order_;
    std::unordered_map<Key, iterator, Hash, Equal> byKey_;
};

// A list whose entries each wait for the member's answer (an invitation, an offer, a challenge), read by
// the windows as the list it is, oldest first. It keeps the newest `Most` by the same rule as every kept
// collection: a newcomer past the bound lets the oldest go, handed to the caller and counted, so that
// the window showing the list can say how many went. Never one the member is looking at (`onScreen`):
// the oldest of the others goes instead, and when every one of them shows, the newcomer is let go.
template <class T, std::size_t Most> class WaitingList {
    static_assert(Most > 0);

public:
    static constexpr std::size_t most = Most;
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    WaitingList() = default;
    // The last (newest) `Most` of `items`, the ones before them let go.
    explicit WaitingList(std::vector<T> items) : items_(std::move(items)) {
        if (items_.size() > Most) {
            letGo_ = items_.size() - Most;
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(letGo_));
        }
    }

    const std::vector<T>& items() const { return items_; }
    operator const std::vector<T>&() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool full() const { return items_.size() >= Most; }
    // How many the bound let go since the list began (a clear doesn't count).
    uint64_t letGo() const { return letGo_; }

    // Adds the item at the end. When the list is full, the oldest that `onScreen(item)` isn't true of
    // is taken out and then handed to `letGo(item)`; when every one is on screen the newcomer is the
    // one handed over. Whether the newcomer was kept.
    template <class OnScreen, class LetGo> bool offer(T item, OnScreen&& onScreen, LetGo&& letGo) {
        if (!full()) {
            items_.push_back(std::move(item));
            return true;
        }
        ++letGo_;
        const auto oldest =
            std::find_if(items_.begin(), items_.end(), [&](const T& waiting) { return !onScreen(waiting); });
        if (oldest == items_.end()) {
            letGo(item);
            return false;
        }
        // Out of the list before it is handed over, so that `letGo` reads the list as it now is.
        T gone = std::move(*oldest);
        items_.erase(oldest);
        items_.push_back(std::move(item));
        letGo(gone);
        return true;
    }
    bool offer(T item) {
        return offer(
            std::move(item), [](const T&) { return false; }, [](const T&) {});
    }
    iterator erase(const_iterator at) { return items_.erase(at); }
    template <class Drop> std::size_t eraseIf(Drop&& drop) { return std::erase_if(items_, drop); }
    void clear() { items_.clear(); }

    // Entries may change in place; only `offer` adds.
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const T& operator[](std::size_t at) const { return items_[at]; }

    friend bool operator==(const WaitingList& one, const WaitingList& other) {
        return one.items_ == other.items_;
    }

private:
    std::vector<T> items_;
    uint64_t letGo_ = 0;
};

// The keys alone, by the same rule.
template <class Key, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>> class KeptSet {
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };

public:
    explicit KeptSet(std::size_t most = kept) : keys_(most) {}

    std::size_t most() const { return keys_.most(); }
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    uint64_t letGo() const { return keys_.letGo(); }
    bool contains(const Key& key) const { return keys_.contains(key); }
    // Adds the key as the newest, the oldest past the bound handed to `letGo(key)`; whether it was new.
    template <class LetGo> bool insert(const Key& key, LetGo&& letGo) {
        if (keys_.refresh(key)) {
            return false;
        }
        keys_.put(key, Nothing{}, [&](const Key& oldest, const Nothing&) { letGo(oldest); });
        return true;
    }
    bool insert(const Key& key) {
        return insert(key, [](const Key&) {});
    }
    bool erase(const Key& key) { return keys_.erase(key); }
    void clear() { keys_.clear(); }

    // Oldest first.
    template <class Visit> void forEach(Visit&& visit) const {
        for (const auto& entry : keys_) {
            visit(entry.first);
        }
    }
    std::vector<Key> keys() const {
        std::vector<Key> all;
        all.reserve(size());
        forEach([&](const Key& key) { all.push_back(key); });
        return all;
    }

    friend bool operator==(const KeptSet& one, const KeptSet& other) { return one.keys_ == other.keys_; }

private:
    KeptMap<Key, Nothing, Hash, Equal> keys_;
};

} // namespace velmorin::Keeping
