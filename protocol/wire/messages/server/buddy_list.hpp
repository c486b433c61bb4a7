/*
 * Describes buddy and instant message events as plain structs that generic code reads through
 * fields(), and gives each its wire name in BuddyListCases. One IM can appear in several shapes:
 * Im names its author, SentIM shows the member an IM of their own from another device, Sent
 * reports on an IM without repeating its text, and ImHistory returns past ones by the page.
 * Optional members may be missing from a message, so a reader checks them before use, while plain
 * numbers and flags start from 0 or false.
 */
#pragma once
// Server messages of the buddy list, instant messages, read marks, IM history and warnings.
#include "protocol/records/apps/im_action.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/members/buddy_group.hpp"
#include "protocol/records/members/former_name_hint.hpp"
#include "protocol/records/messages/history_im.hpp"
#include "protocol/records/messages/im_read.hpp"
#include "protocol/records/messages/offline_message.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/records/text/text_style.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::server {

// `stored` true: the recipient is signed off and the IM waits for them.
struct Sent {
    std::string id;
    int64_t at = 0;
    // Absent and false are distinct values, and `if (stored)` also succeeds for an optional that
    // holds false. Use `stored.value_or(false)` to ask whether the IM is waiting.
    std::optional<bool> stored;

    static constexpr auto fields() {
        return Fields{field("id", &Sent::id), field("at", &Sent::at), field("stored", &Sent::stored)};
    }
};

struct OfflineMessages {
    std::vector<OfflineMessage> list;

    static constexpr auto fields() { return Fields{field("list", &OfflineMessages::list)}; }
};

struct Buddies {
    std::vector<Presence> list;

    static constexpr auto fields() { return Fields{field("list", &Buddies::list)}; }
};

struct BuddyGroups {
    std::vector<BuddyGroup> list;

    static constexpr auto fields() { return Fields{field("list", &BuddyGroups::list)}; }
};

// Named apart from the Presence record it wraps. Buddies carries the same record in a list, so a
// change to Presence reaches both messages.
struct PresenceMessage {
    Presence buddy;

    static constexpr auto fields() { return Fields{field("buddy", &PresenceMessage::buddy)}; }
};

// Only `from` and `text` are sure to be present; the other seven are optional, even the `id` and
// `at` that SentIM requires. Code that looks up an IM by `id` has to cope with an Im that has
// none.
struct Im {
    OutsideWords from;
    OutsideWords text;
    std::optional<std::string> id;
    std::optional<int64_t> at;
    std::optional<bool> autoResponse;
    std::optional<int64_t> fromNumber;
    std::optional<FormerNameHint> formerly;
    std::optional<TextStyle> style;
    std::optional<IMAction> action;

    static constexpr auto fields() {
        return Fields{field("from", &Im::from),
                      field("text", &Im::text),
                      field("id", &Im::id),
                      field("at", &Im::at),
                      field("autoResponse", &Im::autoResponse),
                      field("fromNumber", &Im::fromNumber),
                      field("formerly", &Im::formerly),
                      field("style", &Im::style),
                      field("action", &Im::action)};
    }
};

// Carries one number with both names, so a receiver can find the member by `number` whichever of
// the two names it still holds.
struct Renamed {
    int64_t number = 0;
    OutsideWords from;
    std::string to;

    static constexpr auto fields() {
        return Fields{field("number", &Renamed::number), field("from", &Renamed::from),
                      field("to", &Renamed::to)};
    }
};

// One message serves both changes: `isTyping` is true while typing and false, the default, when
// not. Unlike Im and Buzz it has no number field, so the name is the one clue to whose state it
// is.
struct Typing {
    OutsideWords from;
    bool isTyping = false;

    static constexpr auto fields() {
        return Fields{field("from", &Typing::from), field("isTyping", &Typing::isTyping)};
    }
};

struct Buzz {
    OutsideWords from;
    std::optional<int64_t> fromNumber;

    static constexpr auto fields() {
        return Fields{field("from", &Buzz::from), field("fromNumber", &Buzz::fromNumber)};
    }
};

// Warning levels are whole percentages.
struct WarnSent {
    OutsideWords name;
    // A level of 20 means 20 percent. To get a fraction divide by 100.0, since the integer
    // division 20 / 100 gives 0.
    int64_t level = 0;

    static constexpr auto fields() {
        return Fields{field("name", &WarnSent::name), field("level", &WarnSent::level)};
    }
};

// Without `by` the warning was anonymous.
struct Warned {
    std::optional<OutsideWords> by;
    int64_t level = 0;

    static constexpr auto fields() {
        return Fields{field("by", &Warned::by), field("level", &Warned::level)};
    }
};

// Holds just the level, with no `by` as in Warned, so a receiver cannot tell from it whether a
// warning caused the change.
struct WarningLevel {
    int64_t level = 0;

    static constexpr auto fields() { return Fields{field("level", &WarningLevel::level)}; }
};

// `activity` is required here, while the client's SetActivity may go without one, so this message
// cannot show the lack of an activity by omitting the field.
struct BuddyLive {
    OutsideWords name;
    int64_t number = 0;
    Activity activity;

    static constexpr auto fields() {
        return Fields{field("name", &BuddyLive::name), field("number", &BuddyLive::number),
                      field("activity", &BuddyLive::activity)};
    }
};

// An IM the member sent from another of their devices.
struct SentIM {
    // The recipient, where Im has the author in `from`; code that handles both types must not mix
    // up the two sides.
    std::string to;
    std::optional<int64_t> toNumber;
    OutsideWords text;
    std::string id;
    int64_t at = 0;
    std::optional<TextStyle> style;
    std::optional<IMAction> action;
    std::optional<bool> stored;

    static constexpr auto fields() {
        return Fields{field("to", &SentIM::to),         field("toNumber", &SentIM::toNumber),
                      field("text", &SentIM::text),     field("id", &SentIM::id),
                      field("at", &SentIM::at),         field("style", &SentIM::style),
                      field("action", &SentIM::action), field("stored", &SentIM::stored)};
    }
};

// The mark is a point in time and not a list of ids: with `through` at 5000, an IM from 4000
// counts as read and one from 6000 does not.
struct Read {
    std::string with;
    std::optional<int64_t> withNumber;
    // Time in ms.
    int64_t through = 0;

    static constexpr auto fields() {
        return Fields{field("with", &Read::with), field("withNumber", &Read::withNumber),
                      field("through", &Read::through)};
    }
};

// One page of history in ascending time, and the member's read marks.
struct ImHistory {
    std::vector<HistoryIM> messages;
    // Starts as false, so a page on which it is never set claims that no further history is left
    // to fetch.
    bool more = false;
    std::vector<IMRead> reads;

    static constexpr auto fields() {
        return Fields{field("messages", &ImHistory::messages), field("more", &ImHistory::more),
                      field("reads", &ImHistory::reads)};
    }
};

// clang-format off
using BuddyListCases = CaseList<
    Case<"sent", Sent>,
    Case<"offlineMessages", OfflineMessages>,
    Case<"buddies", Buddies>,
    Case<"buddyGroups", BuddyGroups>,
    Case<"presence", PresenceMessage>,
    Case<"im", Im>,
    Case<"renamed", Renamed>,
    Case<"typing", Typing>,
    Case<"buzz", Buzz>,
    Case<"warnSent", WarnSent>,
    Case<"warned", Warned>,
    Case<"warningLevel", WarningLevel>,
    Case<"buddyLive", BuddyLive>,
    Case<"sentIM", SentIM>,
    Case<"read", Read>,
    Case<"imHistory", ImHistory>>;
// clang-format on

} // namespace velmorin::server
