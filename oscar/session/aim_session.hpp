#pragma once
// The contract between an outside-network driver and its protocol engine: the engine is fed calls and
// bytes, and returns the outputs (connections to make, bytes to send, events to show) in order. What an
// engine says to the member (progress, a problem, why a message or a profile didn't come, why it signed
// off) is a Sentence, with each name and each of the server's own words in it as an outside piece.
#include "oscar/session/aim_values.hpp"
#include "protocol/keeping/kept.hpp"
#include "protocol/records/sentence.hpp"

#include <iterator>
#include <map>
#include <span>
#include <variant>

namespace velmorin {

struct OSCAREvent {
    struct Progress {
        Sentence text;
        bool operator==(const Progress&) const = default;
    };
    struct SignedOn {
        std::string screenName;
        bool operator==(const SignedOn&) const = default;
    };
    struct BuddyList {
        std::vector<OSCARGroup> groups;
        bool operator==(const BuddyList&) const = default;
    };
    struct Buddy {
        OSCARBuddy buddy;
        bool operator==(const Buddy&) const = default;
    };
    struct Message {
        OSCARMessage message;
        bool operator==(const Message&) const = default;
    };
    struct Typing {
        std::string from;
        OSCARTyping state;
        bool operator==(const Typing&) const = default;
    };
    struct Sent {
        uint64_t id;
        bool stored;
        bool operator==(const Sent&) const = default;
    };
    struct NotSent {
        uint64_t id;
        Sentence reason;
        bool operator==(const NotSent&) const = default;
    };
    struct AutoResponseSent {
        std::string to;
        std::string text;
        bool operator==(const AutoResponseSent&) const = default;
    };
    struct Info {
        OSCARInfo info;
        bool operator==(const Info&) const = default;
    };
    struct InfoUnavailable {
        std::string name;
        Sentence reason;
        bool operator==(const InfoUnavailable&) const = default;
    };
    struct BuddyIcon {
        std::string name;
        Bytes hash;
        Bytes data;
        bool operator==(const BuddyIcon&) const = default;
    };
    struct Problem {
        Sentence text;
        bool operator==(const Problem&) const = default;
    };
    struct Miss {
        OSCARMiss miss;
        bool operator==(const Miss&) const = default;
    };
    // The server sent more of the member's list than the `kept` entries a list holds: the rest was
    // dropped. Once a sign-on, for the diagnostic log.
    struct ListFull {
        std::size_t kept;
        bool operator==(const ListFull&) const = default;
    };
    struct SignedOff {
        std::optional<Sentence> reason;
        bool operator==(const SignedOff&) const = default;
    };

    using Value =
        std::variant<Progress, SignedOn, BuddyList, Buddy, Message, Typing, Sent, NotSent, AutoResponseSent,
                     Info, InfoUnavailable, BuddyIcon, Problem, Miss, ListFull, SignedOff>;
    Value value;

    template <typename T> OSCAREvent(T v) : value(std::move(v)) {} // NOLINT: every case converts
    bool operator==(const OSCAREvent&) const = default;
};

using LinkID = int64_t;

struct OSCAROutput {
    struct Connect {
        std::string host;
        uint16_t port;
        bool operator==(const Connect&) const = default;
    };
    struct Send {
        Bytes bytes;
        bool operator==(const Send&) const = default;
    };
    struct OpenLink {
        LinkID id;
        std::string host;
        uint16_t port;
        bool operator==(const OpenLink&) const = default;
    };
    struct SendLink {
        LinkID id;
        Bytes bytes;
        bool operator==(const SendLink&) const = default;
    };
    struct CloseLink {
        LinkID id;
        bool operator==(const CloseLink&) const = default;
    };
    struct Event {
        OSCAREvent event;
        bool operator==(const Event&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };

    using Value = std::variant<Connect, Send, OpenLink, SendLink, CloseLink, Event, Close>;
    Value value;

    template <typename T> OSCAROutput(T v) : value(std::move(v)) {} // NOLINT: every case converts
    bool operator==(const OSCAROutput&) const = default;
};

using Outputs = std::vector<OSCAROutput>;

inline OSCAROutput event(OSCAREvent e) {
    return OSCAROutput::Event{std::move(e)};
}

inline void append(Outputs& to, Outputs from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

struct SentIM {
    uint64_t id = 0;
    // What the one IM sent makes.
    Keeping::ReplacedWhole<Outputs> outputs;
};

// Implemented by the OSCAR and the TOC engine. Every operation returns outputs for the driver to carry
// out in order; an engine never calls out, blocks or keeps a timer.
class AIMSession {
public:
    virtual ~AIMSession() = default;

    virtual std::string screenName() const = 0;
    virtual const std::map<std::string, OSCARBuddy>& buddies() const = 0;
    virtual const std::vector<OSCARGroup>& groups() const = 0;
    virtual bool canRetry() const = 0;
    virtual bool isOnline() const = 0;

    virtual Outputs start() = 0;
    virtual Outputs connected() = 0;
    virtual Outputs received(std::span<const uint8_t> bytes) = 0;
    virtual Outputs connectionClosed(std::optional<std::string> error) = 0;
    virtual Outputs keepAlive() = 0;
    virtual Outputs signOff() = 0;

    virtual SentIM sendIM(std::string_view to, std::string_view text) = 0;
    virtual Outputs setTyping(std::string_view to, OSCARTyping state) = 0;
    virtual Outputs setAway(std::optional<std::string> text) = 0;
    virtual Outputs setIdle(std::optional<Time> since) = 0;
    virtual Outputs setInvisible(bool invisible) = 0;
    virtual bool canBeInvisible() const = 0;

    virtual Outputs addBuddy(std::string_view name, std::optional<std::string> group) = 0;
    Outputs addBuddy(std::string_view name) { return addBuddy(name, std::nullopt); }
    virtual Outputs removeBuddy(std::string_view name) = 0;
    virtual Outputs moveBuddy(std::string_view name, std::string_view group) = 0;
    virtual Outputs renameGroup(std::string_view from, std::string_view to) = 0;

    virtual Outputs fetchInfo(std::string_view name) = 0;
    virtual Outputs setProfile(std::optional<std::string> text) = 0;

    virtual bool canShowIcons() const = 0;
    virtual Outputs fetchIcon(std::string_view name, const Bytes& hash) = 0;
    virtual Outputs setIcon(std::optional<Bytes> picture) = 0;

    virtual Outputs linkOpened(LinkID id) = 0;
    virtual Outputs linkReceived(LinkID id, std::span<const uint8_t> bytes) = 0;
    virtual Outputs linkClosed(LinkID id, std::optional<std::string> error) = 0;
};

} // namespace velmorin
