#pragma once
// One line of a group chat's history: an ordinary message or an event such as a join or a rename.
#include "protocol/records/outside_words.hpp"
#include "protocol/records/text/text_style.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct GroupChatMessage {
    std::string id;
    // A later line has a higher number.
    int64_t seq = 0;
    std::string chat;
    // A kind word below, or any other word (shown as a system line).
    std::string kind;
    OutsideWords from;
    std::optional<int64_t> fromNumber;
    // For a "renamed" line, the new name (empty when cleared).
    OutsideWords text;
    std::optional<TextStyle> style;
    int64_t at = 0;
    // For an "invited" line, the person invited.
    std::optional<std::string> target;

    static constexpr std::string_view message = "message";
    static constexpr std::string_view joined = "joined";
    static constexpr std::string_view left = "left";
    static constexpr std::string_view invited = "invited";
    static constexpr std::string_view declined = "declined";
    static constexpr std::string_view renamed = "renamed";

    static constexpr auto fields() {
        return Fields{
            field("id", &GroupChatMessage::id),     field("seq", &GroupChatMessage::seq),
            field("chat", &GroupChatMessage::chat), field("kind", &GroupChatMessage::kind),
            field("from", &GroupChatMessage::from), field("fromNumber", &GroupChatMessage::fromNumber),
            field("text", &GroupChatMessage::text), field("style", &GroupChatMessage::style),
            field("at", &GroupChatMessage::at),     field("target", &GroupChatMessage::target)};
    }
};

} // namespace velmorin
