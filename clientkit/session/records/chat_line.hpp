#pragma once
// One line of an instant-message conversation, a room log or a group chat, as the session keeps it
// for the windows. Its identity in lists is `id`; equality covers every field, `id` included.
#include "clientkit/session/records/date.hpp"
#include "protocol/records/apps/im_action.hpp"
#include "protocol/records/media/report_proof.hpp"
#include "protocol/records/outside_words.hpp"
#include "protocol/records/sentence.hpp"
#include "protocol/records/text/text_style.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

enum class ChatLineKind { message, system, autoResponse, warning, buzz };

template <> struct WordSet<ChatLineKind> {
    static constexpr std::array words{
        std::pair{ChatLineKind::message, std::string_view{"message"}},
        std::pair{ChatLineKind::system, std::string_view{"system"}},
        std::pair{ChatLineKind::autoResponse, std::string_view{"autoResponse"}},
        std::pair{ChatLineKind::warning, std::string_view{"warning"}},
        std::pair{ChatLineKind::buzz, std::string_view{"buzz"}},
    };
};

// Where a line the member sent stands; every other line is `delivered`. Only `failed` carries a
// text: the reason to show, a sentence so that a name or a server's words in it stay a piece of their own
// up to the row that shows it.
class ChatLineDelivery {
public:
    enum class State { delivered, sending, failed, stored };

    static ChatLineDelivery delivered() { return ChatLineDelivery(State::delivered, {}); }
    static ChatLineDelivery sending() { return ChatLineDelivery(State::sending, {}); }
    static ChatLineDelivery stored() { return ChatLineDelivery(State::stored, {}); }
    static ChatLineDelivery failed(Sentence reason) {
        return ChatLineDelivery(State::failed, std::move(reason));
    }

    State state() const { return state_; }
    // The reason of a failed delivery; empty for the other states.
    const Sentence& reason() const { return reason_; }

    friend bool operator==(const ChatLineDelivery& a, const ChatLineDelivery& b) {
        return a.state_ == b.state_ && a.reason_.spans == b.reason_.spans &&
               unicode::canonicallyEqual(a.reason_.sent(), b.reason_.sent());
    }

private:
    ChatLineDelivery(State state, Sentence reason) : state_(state), reason_(std::move(reason)) {}

    State state_;
    Sentence reason_;
};

namespace coding {
template <> struct ValueTraits<ChatLineDelivery> {
    static bool equal(const ChatLineDelivery& a, const ChatLineDelivery& b) { return a == b; }
    static void hash(std::size_t& seed, const ChatLineDelivery& value) {
        hashCombine(seed, static_cast<std::size_t>(value.state()));
        hashCombine(seed, unicode::canonicalHash(value.reason().sent()));
    }
};
} // namespace coding

struct ChatLine {
    using Kind = ChatLineKind;
    using Delivery = ChatLineDelivery;

    // Fixed once made.
    QUuid id;
    OutsideWords from;
    OutsideWords text;
    Kind kind = Kind::message;

    Date time;
    std::optional<std::string> serverID;
    Delivery delivery = Delivery::delivered();
    bool arrivedOffline = false;
    std::optional<TextStyle> style;
    // A group-chat line's sequence number.
    std::optional<int64_t> seq;
    std::optional<IMAction> action;
    bool fromLog = false;
    bool encrypted = false;
    std::optional<ReportProof> proof;
    // Where the text of a line the client wrote has outside text (sentence.hpp); none for a line
    // someone sent, or one read back from a log.
    std::vector<TextSpan> outside;
    // The same for the label of an action the client made (a game table's "Join " and the game's name);
    // none for one someone sent, all of whose label is theirs.
    std::vector<TextSpan> actionOutside;

    // The line with these fields and an id no other line of this run has, named as in
    // `ChatLine::make({.from = "Ada", .text = "hi", .time = ChatLine::date(at)})`.
    static ChatLine make(ChatLine fields);

    // A line made on this side now, not from the server: no server id, not delivered offline.
    static ChatLine now(std::string from, std::string text, Kind kind,
                        Delivery delivery = Delivery::delivered(),
                        std::optional<TextStyle> style = std::nullopt,
                        std::optional<IMAction> action = std::nullopt);
    // A system line made now.
    static ChatLine system(Sentence text, std::optional<IMAction> action = std::nullopt);
    // A line of the client's own of another kind (a system line, a warning) made now.
    static ChatLine note(Sentence text, Kind kind);

    // The moment of a server time in milliseconds since 1970, or now when there is none.
    static Date date(std::optional<int64_t> milliseconds);

    // Whether the other line says the same thing at the same whole second: same kind, the exact
    // same text, the same sender ignoring case.
    bool repeats(const ChatLine& other) const;

    // Whether this line is the placeholder shown for an instant message while it could not be read.
    bool standsIn(const std::optional<std::string>& imServerID, std::string_view imFrom, Date imAt) const;

    static constexpr auto fields() {
        return Fields{
            field("id", &ChatLine::id),
            field("from", &ChatLine::from),
            field("text", &ChatLine::text),
            field("kind", &ChatLine::kind),
            field("time", &ChatLine::time),
            field("serverID", &ChatLine::serverID),
            field("delivery", &ChatLine::delivery),
            field("arrivedOffline", &ChatLine::arrivedOffline),
            field("style", &ChatLine::style),
            field("seq", &ChatLine::seq),
            field("action", &ChatLine::action),
            field("fromLog", &ChatLine::fromLog),
            field("encrypted", &ChatLine::encrypted),
            field("proof", &ChatLine::proof),
            field("outside", &ChatLine::outside),
            field("actionOutside", &ChatLine::actionOutside),
        };
    }
};

} // namespace velmorin
