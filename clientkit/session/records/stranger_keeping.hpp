#pragma once
// The one keeping rule for every party the member never listed, on every network (Velmorin's and the
// outside ones) and in every kind that holds them: conversations in memory, the conversations waiting
// in the Window menu, the numbers behind names, buzz counts, and what the chat log keeps of them. The
// newest `kept` of each kind are kept whole; an older one is let go to the chat log when the log holds
// its lines and gives them back, and is dropped otherwise, counted, so that the member is told how many
// ("and 12,345 more"). Of each day's new strangers the chat log takes the first `loggedADay` whole (a
// folder and a day file each, a few kilobytes); the lines of the others are counted, not logged, so that
// a flood of new names fills neither memory nor the disk, while a burst of thousands is logged whole. One
// stranger's lines go to the log up to `bytesANameADay` a day, and all strangers' together up to
// `bytesADay`: past that, the lines of that stranger (every stranger's, past the day's whole) are counted
// for the rest of the day instead, so that one name's flood fills no disk either, and what is logged of
// a stranger is never a log with gaps.
#include "clientkit/session/records/date.hpp"
#include "protocol/keeping/kept.hpp"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace velmorin::StrangerKeeping {

inline constexpr std::size_t kept = Keeping::kept;
inline constexpr std::size_t loggedADay = 25'000;
inline constexpr uint64_t bytesANameADay = 1024 * 1024;
inline constexpr uint64_t bytesADay = 64 * 1024 * 1024;

// Which strangers' lines the chat log keeps: the first `most` whose lines came on each calendar day of
// the computer's time zone, and every line of theirs that came that day, whatever time the line bears,
// while their lines of the day stay within the bounds in bytes.
class LogBudget {
public:
    explicit LogBudget(std::size_t most = loggedADay, uint64_t nameBytes = bytesANameADay,
                       uint64_t allBytes = bytesADay)
        : most_(most), nameBytes_(nameBytes), allBytes_(allBytes) {}
    // Whether the line of `bytes` of the stranger under `key`, coming at `now`, goes to the log; those
    // that don't are counted.
    bool admits(const std::string& key, Date now, uint64_t bytes = 0) {
        const int64_t day = QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(now)).date().toJulianDay();
        if (day != day_) {
            day_ = day;
            admitted_.clear();
            allLogged_ = 0;
        }
        auto found = admitted_.find(key);
        if (found == admitted_.end() && admitted_.size() < most_) {
            found = admitted_.emplace(key, 0).first;
        }
        if (found == admitted_.end() || found->second > nameBytes_) {
            ++unlogged_;
            return false;
        }
        if (found->second + bytes > nameBytes_ || allLogged_ + bytes > allBytes_) {
            // Past a bound the stranger's lines stay out for the rest of the day.
            found->second = nameBytes_ + 1;
            ++unlogged_;
            return false;
        }
        found->second += bytes;
        allLogged_ += bytes;
        return true;
    }
    // Whether the stranger is one the log took on the latest day a line came, every line of the day.
    bool holds(const std::string& key) const {
        const auto found = admitted_.find(key);
        return found != admitted_.end() && found->second <= nameBytes_;
    }
    // Lines left out of the log since the start.
    uint64_t unlogged() const { return unlogged_; }

private:
    std::size_t most_;
    uint64_t nameBytes_;
    uint64_t allBytes_;
    int64_t day_ = 0;
    // The strangers taken today, and the bytes of their lines logged.
    std::unordered_map<std::string, uint64_t> admitted_;
    uint64_t allLogged_ = 0;
    uint64_t unlogged_ = 0;
};

// Which of the rooms or chats kept unasked the chat log follows: the log goes with what is kept, not
// with whatever came first. A newly kept one is followed while the day's cap on new folders allows (a
// folder each, made by its first line); past the cap it is counted and not logged. One let go has its
// log closed, its folder and lines left on disk: kept again the same day, it is followed again without a
// new folder. The lines of those followed keep to the day's bounds in bytes, by the computer's clock.
class KeptLogs {
public:
    explicit KeptLogs(std::size_t foldersADay = kept)
        : foldersADay_(foldersADay), foldered_(foldersADay), followed_(kept),
          bytes_(foldersADay + kept, bytesANameADay, bytesADay) {}

    // The one under `key` is newly kept, at `now`: whether its log is followed.
    bool arrived(const std::string& key, Date now) {
        const int64_t today = dayOf(now);
        if (today != day_) {
            day_ = today;
            foldered_.clear();
        }
        if (!foldered_.contains(key)) {
            if (foldered_.size() >= foldersADay_) {
                followed_.erase(key);
                ++notLogged_;
                return false;
            }
            foldered_.insert(key);
        }
        followed_.insert(key);
        return true;
    }
    // Let go, left or closed: its log closes.
    void letGo(const std::string& key) { followed_.erase(key); }
    // Whether the line of `bytes` of the one under `key`, coming at `now`, goes to the log.
    bool admits(const std::string& key, Date now, uint64_t bytes) {
        return followed_.contains(key) && bytes_.admits(key, now, bytes);
    }
    bool follows(const std::string& key) const { return followed_.contains(key); }
    // How many were kept and not logged, the day's cap on new folders reached.
    uint64_t notLogged() const { return notLogged_; }

private:
    static int64_t dayOf(Date now) {
        return QDateTime::fromMSecsSinceEpoch(roundedMilliseconds(now)).date().toJulianDay();
    }

    std::size_t foldersADay_;
    int64_t day_ = 0;
    // Those given a folder today.
    Keeping::KeptSet<std::string> foldered_;
    // Those kept whose lines are logged.
    Keeping::KeptSet<std::string> followed_;
    LogBudget bytes_;
    uint64_t notLogged_ = 0;
};

} // namespace velmorin::StrangerKeeping
