#pragma once
// Client messages of the buddy list and instant messages.
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/text/text_style.hpp"

#include <optional>
#include <string>
#include <tuple>

namespace velmorin::client {

struct Im {
    std::string to;
    std::string text;
    std::optional<TextStyle> style;

    static constexpr auto fields() {
        return std::tuple{field("to", &Im::to), field("text", &Im::text), field("style", &Im::style)};
    }
};

struct Typing {
    std::string to;
    bool isTyping = false;

    static constexpr auto fields() {
        return std::tuple{field("to", &Typing::to), field("isTyping", &Typing::isTyping)};
    }
};

// clang-format off
using BuddyListCases = CaseList<
    Case<"im", Im>,
    Case<"typing", Typing>>;
// clang-format on

} // namespace velmorin::client
