#pragma once
// What the OSCAR and the TOC engine share over their one FLAP connection: the state shown to the driver,
// the frame sequence, and how a sign-on ends. Each engine keeps its own set of phases.
#include "oscar/oscar.hpp"
#include "oscar/session/miss_log.hpp"
#include "oscar/wire/flap.hpp"
#include "protocol/keeping/kept.hpp"

#include <algorithm>
#include <functional>

namespace velmorin {

// Phase must name at least idle, signingOn, online and signedOff.
template <class Phase> class FLAPSession : public AIMSession {
public:
    static constexpr std::chrono::seconds autoResponseInterval{300};
    // The most entries a member's list holds: its buddies and groups, and on OSCAR the other items the
    // server keeps with them. Real lists stay far below it (a server takes lists of a few hundred to a
    // thousand buddies; OSCAR's ids could name 32,767 items, a TOC frame about 16,000 names). What a
    // server sends past it is dropped, and what the member has is kept: a hostile server grows neither
    // the list nor the cost of each whole-list event without end.
    static constexpr std::size_t maxListEntries = 5'000;

    // The clock; replaceable.
    std::function<Time()> now = [] { return std::chrono::system_clock::now(); };

    Phase phase() const { return phase_; }
    std::string screenName() const override { return screenName_; }
    const std::map<std::string, OSCARBuddy>& buddies() const override { return buddies_; }
    const std::vector<OSCARGroup>& groups() const override { return groups_; }
    const std::optional<std::string>& awayMessage() const { return awayMessage_; }
    const std::optional<std::string>& profile() const { return profile_; }
    bool canRetry() const override { return canRetry_; }
    bool isOnline() const override { return phase_ == Phase::online; }

    Outputs connectionClosed(std::optional<std::string> error) override {
        if (phase_ == Phase::idle || phase_ == Phase::signedOff) {
            return {};
        }
        Outputs out = fail(error ? "Couldn't reach the server: " + Sentence::said(*error)
                                 : Sentence("The connection to the server was lost."),
                           false);
        canRetry_ = true;
        return out;
    }

    Outputs keepAlive() override {
        if (phase_ != Phase::signingOn && phase_ != Phase::online) {
            return {};
        }
        return {OSCAROutput::Send{frame(channel(FLAPFrame::Channel::keepAlive), {})}};
    }

    Outputs signOff() override {
        if (phase_ == Phase::idle || phase_ == Phase::signedOff) {
            return {};
        }
        Outputs out;
        if (phase_ == Phase::online) {
            out.push_back(OSCAROutput::Send{frame(channel(FLAPFrame::Channel::signOff), {})});
        }
        phase_ = Phase::signedOff;
        append(out, closeLinks());
        out.push_back(OSCAROutput::Close{});
        out.push_back(event(OSCAREvent::SignedOff{std::nullopt}));
        return out;
    }

protected:
    explicit FLAPSession(std::string screenName) : screenName_(std::move(screenName)) {}

    // Closes the engine's side links (icon server, profile pages) when the session ends.
    virtual Outputs closeLinks() = 0;

    Bytes frame(uint8_t channel, Bytes payload) {
        Bytes bytes = FLAPFrame{channel, sequence_, std::move(payload)}.encoded();
        ++sequence_;
        return bytes;
    }

    Outputs fail(Sentence reason, bool close) {
        if (phase_ == Phase::signedOff) {
            return {};
        }
        phase_ = Phase::signedOff;
        canRetry_ = false;
        Outputs out = closeLinks();
        if (close) {
            out.push_back(OSCAROutput::Close{});
        }
        out.push_back(event(OSCAREvent::SignedOff{std::move(reason)}));
        return out;
    }

    // The normalized name to answer with the away message, or nothing when none is due: not away, not
    // online, or answered within the interval.
    std::optional<std::string> autoResponseKey(const std::string& to) const {
        if (!awayMessage_ || phase_ != Phase::online) {
            return std::nullopt;
        }
        std::string key = OSCAR::normalize(to);
        const Time* last = autoResponded_.find(key);
        if (last != nullptr && now() - *last < autoResponseInterval) {
            return std::nullopt;
        }
        return key;
    }

    // Appends what one frame gave. Each buddy-list event carries the whole list, so one that a later frame
    // of the same read replaces is dropped: a flood of list changes costs one list a read, not one a frame.
    static void appendFrame(Outputs& out, Outputs more) {
        const auto isList = [](const OSCAROutput& output) {
            const auto* shown = std::get_if<OSCAROutput::Event>(&output.value);
            return shown != nullptr && std::holds_alternative<OSCAREvent::BuddyList>(shown->event.value);
        };
        if (std::any_of(more.begin(), more.end(), isList)) {
            std::erase_if(out, isList);
        }
        append(out, std::move(more));
    }

    // For entries a server sent past maxListEntries: the event that says so, once a sign-on.
    Outputs droppedPastCap() {
        if (listFullReported_) {
            return {};
        }
        listFullReported_ = true;
        return {event(OSCAREvent::ListFull{maxListEntries})};
    }

    // The member's own add at the cap: said in the account's window, as every refused request is.
    static Outputs listFullForAdd() {
        return {event(OSCAREvent::Problem{Sentence::words("The buddy list is full: it holds at most " +
                                                          std::to_string(maxListEntries) +
                                                          " entries, so no buddy was added.")})};
    }

    // Bytes the engine couldn't read end the sign-on with what was wrong in them.
    static Sentence unreadableReason(const OSCARWireError& error) {
        return Sentence::words("The server sent something Velmorin couldn't read (" + error.description +
                               ").");
    }

    // A warning the server gave, at the level it says.
    static Outputs warnedTo(int64_t percent) {
        return {event(OSCAREvent::Problem{Sentence::words("You've been warned. Your warning level is now " +
                                                          std::to_string(percent) + "%.")})};
    }

    Phase phase_ = Phase::idle;
    std::string screenName_;
    // The member's server-side list, at most maxListEntries (a server sending more is told of once).
    Keeping::MemberKeyed<std::map<std::string, OSCARBuddy>> buddies_;
    Keeping::ReplacedWhole<std::vector<OSCARGroup>> groups_;
    std::optional<std::string> awayMessage_;
    std::optional<std::string> profile_;
    bool canRetry_ = false;
    FLAPDecoder decoder_;
    uint16_t sequence_ = 0;
    // Who was answered with the away message, and when: the names come from the other side, so the newest
    // are kept. One let go may be answered again before its interval is out, once.
    Keeping::KeptMap<std::string, Time> autoResponded_;
    LinkID lastLinkID_ = 0;
    MissLog misses_;
    // Cleared by each start().
    bool listFullReported_ = false;

private:
    static constexpr uint8_t channel(FLAPFrame::Channel c) { return static_cast<uint8_t>(c); }
};

} // namespace velmorin
