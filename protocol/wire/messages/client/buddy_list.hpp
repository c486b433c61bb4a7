/*
 * Describes what the client sends about buddies, groups and one-to-one conversations, as plain
 * structs without behaviour. In each, fields() pairs a wire key with a member, and BuddyListCases
 * ties the struct to the top-level key that names it in a frame. An empty optional leaves its key
 * out, while a plain member is written even at its default. A new message therefore needs both a
 * struct with fields() and an entry in the case list.
 */
#pragma once
// Client messages of the buddy list, instant messages, read marks, IM history and warnings.
#include "protocol/records/coding/record.hpp"
#include "protocol/records/text/text_style.hpp"
#include "protocol/wire/coding/case_table.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::client {

struct AddBuddy {
    std::string name;
    // Left empty, the message carries no group key at all, which differs from sending an empty
    // name.
    std::optional<std::string> group;

    static constexpr auto fields() {
        return Fields{field("name", &AddBuddy::name), field("group", &AddBuddy::group)};
    }
};

// Carries only the destination; unlike in AddBuddy, the group is required.
struct MoveBuddy {
    std::string name;
    std::string group;

    static constexpr auto fields() {
        return Fields{field("name", &MoveBuddy::name), field("group", &MoveBuddy::group)};
    }
};

struct AddGroup {
    std::string name;

    static constexpr auto fields() { return Fields{field("name", &AddGroup::name)}; }
};

// Groups have no id in these messages, so the present name picks the group and `to` gives the new
// one.
struct RenameGroup {
    std::string name;
    std::string to;

    static constexpr auto fields() {
        return Fields{field("name", &RenameGroup::name), field("to", &RenameGroup::to)};
    }
};

struct RemoveGroup {
    std::string name;

    static constexpr auto fields() { return Fields{field("name", &RemoveGroup::name)}; }
};

// Every group's name in the new order; an empty list asks the server to send its groups again.
struct ReorderGroups {
    // Because empty has its own meaning, a caller must not send an empty list as a real reorder.
    std::vector<std::string> names;

    static constexpr auto fields() { return Fields{field("names", &ReorderGroups::names)}; }
};

struct RemoveBuddy {
    std::string name;

    static constexpr auto fields() { return Fields{field("name", &RemoveBuddy::name)}; }
};

struct Im {
    std::string to;
    std::string text;
    std::optional<TextStyle> style;

    static constexpr auto fields() {
        return Fields{field("to", &Im::to), field("text", &Im::text), field("style", &Im::style)};
    }
};

struct Typing {
    std::string to;
    // A plain bool, so the end of typing travels as an explicit false, not as a missing key.
    bool isTyping = false;

    static constexpr auto fields() {
        return Fields{field("to", &Typing::to), field("isTyping", &Typing::isTyping)};
    }
};

struct Buzz {
    std::string to;

    static constexpr auto fields() { return Fields{field("to", &Buzz::to)}; }
};

struct AckOffline {
    // One message can acknowledge several ids.
    std::vector<std::string> ids;

    static constexpr auto fields() { return Fields{field("ids", &AckOffline::ids)}; }
};

// Here `through` is a time, whereas in MarkGroupChatRead it is a sequence number; the two must not
// be mixed.
struct MarkRead {
    std::string with;
    // Time in ms.
    int64_t through = 0;

    static constexpr auto fields() {
        return Fields{field("with", &MarkRead::with), field("through", &MarkRead::through)};
    }
};

// The client sets `since` or nothing; the other fields are the server's to interpret.
struct GetIMHistory {
    // Each field is left out on its own: with only `since` set to 1000, the payload is
    // {"since":1000}.
    std::optional<std::string> with;
    std::optional<int64_t> since;
    std::optional<int64_t> before;
    std::optional<int64_t> limit;

    static constexpr auto fields() {
        return Fields{field("with", &GetIMHistory::with), field("since", &GetIMHistory::since),
                      field("before", &GetIMHistory::before), field("limit", &GetIMHistory::limit)};
    }
};

// Optional on the wire, but this client always sends `anonymous`, false included.
struct Warn {
    std::string name;
    // An optional holding false still has a value, so its key is written; only an empty one drops
    // the key.
    std::optional<bool> anonymous;

    static constexpr auto fields() {
        return Fields{field("name", &Warn::name), field("anonymous", &Warn::anonymous)};
    }
};

// clang-format off
using BuddyListCases = CaseList<
    Case<"addBuddy", AddBuddy>,
    Case<"moveBuddy", MoveBuddy>,
    Case<"addGroup", AddGroup>,
    Case<"renameGroup", RenameGroup>,
    Case<"removeGroup", RemoveGroup>,
    Case<"reorderGroups", ReorderGroups>,
    Case<"removeBuddy", RemoveBuddy>,
    Case<"im", Im>,
    Case<"typing", Typing>,
    Case<"buzz", Buzz>,
    Case<"ackOffline", AckOffline>,
    Case<"markRead", MarkRead>,
    Case<"getIMHistory", GetIMHistory>,
    Case<"warn", Warn>>;
// clang-format on

} // namespace velmorin::client
