#pragma once
// An instant message the server kept while the member was signed off.
#include "protocol/records/apps/im_action.hpp"
#include "protocol/records/members/former_name_hint.hpp"
#include "protocol/records/outside_words.hpp"
#include "protocol/records/text/text_style.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct OfflineMessage {
    // The server's identifier: the acknowledgement names it, and a line with the same one is a duplicate.
    std::string id;
    OutsideWords from;
    OutsideWords text;
    int64_t at = 0;
    std::optional<int64_t> fromNumber;
    std::optional<FormerNameHint> formerly;
    std::optional<TextStyle> style;
    std::optional<IMAction> action;

    static constexpr auto fields() {
        return Fields{field("id", &OfflineMessage::id),
                      field("from", &OfflineMessage::from),
                      field("text", &OfflineMessage::text),
                      field("at", &OfflineMessage::at),
                      field("fromNumber", &OfflineMessage::fromNumber),
                      field("formerly", &OfflineMessage::formerly),
                      field("style", &OfflineMessage::style),
                      field("action", &OfflineMessage::action)};
    }
};

} // namespace velmorin
