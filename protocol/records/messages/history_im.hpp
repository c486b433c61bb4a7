#pragma once
// One instant message from the history the server keeps, so IMs sent or received on another device
// reach this one.
#include "protocol/records/apps/im_action.hpp"
#include "protocol/records/outside_words.hpp"
#include "protocol/records/text/text_style.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

struct HistoryIM {
    // The server's identifier; a line with the same one is a duplicate.
    std::string id;
    int64_t at = 0;
    OutsideWords from;
    // When it is the member's own number, the IM belongs to the conversation with `to`.
    int64_t fromNumber = 0;
    std::string to;
    int64_t toNumber = 0;
    OutsideWords text;
    std::optional<TextStyle> style;
    std::optional<IMAction> action;

    // The server's history limits; the client's requests name neither.
    static constexpr int64_t defaultDays = 7;
    static constexpr int64_t pageSize = 200;

    static constexpr auto fields() {
        return Fields{field("id", &HistoryIM::id),        field("at", &HistoryIM::at),
                      field("from", &HistoryIM::from),    field("fromNumber", &HistoryIM::fromNumber),
                      field("to", &HistoryIM::to),        field("toNumber", &HistoryIM::toNumber),
                      field("text", &HistoryIM::text),    field("style", &HistoryIM::style),
                      field("action", &HistoryIM::action)};
    }
};

} // namespace velmorin
