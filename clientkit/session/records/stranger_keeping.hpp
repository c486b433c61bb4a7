#pragma once
// The one keeping rule for every party the member never listed, on every network (Velmorin's and the
// outside ones) and in every kind that holds them: conversations in memory, the conversations waiting
// in the Window menu, the numbers behind names, buzz counts, and what the chat log keeps of them. The
// newest `kept` of each kind are kept whole; an older one is let go to the chat log when the log holds
// its lines and gives them back, and is dropped otherwise, counted, so that the member is told how many
// ("and 12,345 more"). Of each day's new strangers the chat log takes the first `loggedADay` whole (a
// folder and a day file each, a few kilobytes); the lines of the others are counted, not logged, so that
// a flood of new names fills neither memory nor the disk, while a burst of thousands is logged whole.
#include "clientkit/session/records/date.hpp"
#include "protocol/keeping/kept.hpp"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace velmorin::StrangerKeeping {

inline constexpr std::size_t kept = Keeping::kept;
inline constexpr std::size_t loggedADay = 25'000;

// Which strangers' lines the chat log keeps: the first `most` whose lines came on each calendar day of
// the computer's time zone, and every line of theirs that came that day, whatever time the line bears.
class LogBudget {
public:
    explicit LogBudget(std::size_t most = loggedADay) : most_(most) {}
    // Whether the lines of the stranger under `key`, coming at `now`, go to the log; those that don't
    // are counted.
    bool admits(const std::string& key, Date now) {
        const int64_t day = QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(now)).date().toJulianDay();
        if (day != day_) {
            day_ = day;
            admitted_.clear();
        }
        if (admitted_.contains(key) || (admitted_.size() < most_ && admitted_.insert(key).second)) {
            return true;
        }
        ++unlogged_;
        return false;
    }
    // Whether the stranger is one the log took on the latest day a line came.
    bool holds(const std::string& key) const { return admitted_.contains(key); }
    // Lines left out of the log since the start.
    uint64_t unlogged() const { return unlogged_; }

private:
    std::size_t most_;
    int64_t day_ = 0;
    std::unordered_set<std::string> admitted_;
    uint64_t unlogged_ = 0;
};

} // namespace velmorin::StrangerKeeping
