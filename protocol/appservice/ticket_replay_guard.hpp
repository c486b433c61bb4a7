#pragma once
// Remembers the ids of the tickets an app service has taken until they expire, so that a ticket read
// from a link a second time is refused. Memory stays bounded: an id is forgotten once its ticket would
// be refused as expired anyway. Safe to share between threads.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace velmorin {

class TicketReplayGuard {
public:
    // True when the id was not taken before (it is then remembered until `forgetAt`, in seconds since
    // 1970); false for an id already taken. Ids whose time has come by `now` are forgotten first.
    bool take(std::string_view id, int64_t forgetAt, int64_t now);

    std::size_t remembered() const;

private:
    void forget(int64_t now);

    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> taken_;
    std::multimap<int64_t, std::string> byTime_;
};

} // namespace velmorin
