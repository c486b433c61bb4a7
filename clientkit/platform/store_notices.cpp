/*
 * Holds the state behind three notices, for failed saves, late logs and files set aside, and
 * decides which are still to be shown. Reports change that state under one mutex; the getters take
 * the same mutex, leave out what was closed and return copies. Where a report changes something,
 * changed() is emitted after the lock is released, because a directly connected slot may call a
 * getter and would otherwise block on the mutex its own thread holds.
 */
#include "clientkit/platform/store_notices.hpp"

#include <QCoreApplication>
#include <QThread>

#include <cstring>

namespace velmorin {
namespace {

// Only `other` carries the system's text. For the named problems the reason stays empty, so two
// failures with different codes but the same problem compare as equal.
std::string reasonOf(const WriteFailure& failure) {
    return failure.problem == WriteProblem::other ? std::string(std::strerror(failure.code)) : std::string();
}

// A closed notice stays closed while its cause is the same: more lines lost is not news, the first are.
bool sameCause(const StoreNotices::Logging& a, const StoreNotices::Logging& b) {
    return a.problem == b.problem && a.reason == b.reason && a.journalToo == b.journalToo &&
           a.behind == b.behind && (a.lost > 0) == (b.lost > 0);
}

} // namespace

StoreNotices& StoreNotices::shared() {
    // Made at the first call and never deleted, so no static destructor takes it away while
    // another thread may still report.
    static StoreNotices* notices = new StoreNotices;
    return *notices;
}

StoreNotices::StoreNotices() {
    // Reports come from any thread; the windows follow it on the main one.
    if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr && thread() != app->thread()) {
        // The object belongs to the thread that made it, perhaps a worker, and only that thread
        // may move it elsewhere.
        moveToThread(app->thread());
    }
}

std::optional<StoreNotices::Saving> StoreNotices::saving() const {
    std::lock_guard lock(mutex_);
    return latest_ && latest_ != savingClosed_ ? latest_ : std::nullopt;
}

void StoreNotices::wrote(const std::string& file, const std::optional<WriteFailure>& failure) {
    {
        std::lock_guard lock(mutex_);
        const std::optional<Saving> before = latest_;
        if (failure) {
            failing_[file] = *failure;
            latest_ = Saving{.problem = failure->problem, .reason = reasonOf(*failure)};
        } else if (failing_.erase(file) > 0 && failing_.empty()) {
            // Only the good write of the last failing file gets here: with two files failing, the
            // first good write keeps the notice and the second ends it. The closed copy goes too,
            // so the same failure shows again if it returns.
            latest_.reset();
            savingClosed_.reset();
        }
        if (before == latest_) {
            return;
        }
    }
    emit changed();
}

std::optional<StoreNotices::Logging> StoreNotices::logging() const {
    std::lock_guard lock(mutex_);
    return logging_ && !(loggingClosed_ && sameCause(*logging_, *loggingClosed_)) ? logging_ : std::nullopt;
}

void StoreNotices::logsBehind(const WriteFailure& failure, bool journalToo, uint64_t lost) {
    {
        std::lock_guard lock(mutex_);
        Logging now{
            .problem = failure.problem, .reason = reasonOf(failure), .journalToo = journalToo, .lost = lost};
        // Lines lost once stay said until the logs catch up.
        now.journalToo = now.journalToo || (logging_ && logging_->behind && logging_->journalToo);
        // This compares the exact count, unlike sameCause(): going from 3 lost lines to 4 emits
        // changed(), yet a closed notice stays closed.
        if (logging_ == now) {
            return;
        }
        logging_ = now;
    }
    emit changed();
}

void StoreNotices::logsCaughtUp(uint64_t lost) {
    {
        std::lock_guard lock(mutex_);
        if (!logging_) {
            return;
        }
        if (lost > 0) {
            // Said until the member closes it: lines were shown that the logs will never hold.
            logging_ = Logging{
                .problem = logging_->problem, .reason = logging_->reason, .lost = lost, .behind = false};
        } else {
            logging_.reset();
        }
        // The lag is over, so what was closed no longer counts: a remaining count of lost lines
        // shows, and so does the next lag.
        loggingClosed_.reset();
    }
    emit changed();
}

std::vector<StoreNotices::SetAside> StoreNotices::setAside() const {
    std::lock_guard lock(mutex_);
    return setAsideClosed_ ? std::vector<SetAside>{} : setAside_;
}

void StoreNotices::setAsideAtStart(SetAside file) {
    {
        std::lock_guard lock(mutex_);
        setAside_.push_back(std::move(file));
        // Closing emptied the list, so the reopened notice names only files added since then.
        setAsideClosed_ = false;
    }
    emit changed();
}

void StoreNotices::dismiss(Kind kind) {
    {
        std::lock_guard lock(mutex_);
        switch (kind) {
        case Kind::saving:
            // A copy of the cause is kept instead of a flag, so that saving() can tell a new cause
            // from the closed one.
            savingClosed_ = latest_;
            break;
        case Kind::logging:
            loggingClosed_ = logging_;
            break;
        case Kind::setAside:
            setAsideClosed_ = true;
            setAside_.clear();
            break;
        }
    }
    emit changed();
}

} // namespace velmorin
