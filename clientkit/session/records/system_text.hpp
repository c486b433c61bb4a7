#pragma once
// The text of a line the client writes itself ("Ada joined", "This room is now called …"): its own words
// with outside text among them — a member's or a room's name, a reason the server gave — each outside
// piece noted where it stands, so that the windows can isolate it from the words around it (a
// right-to-left name or a direction control can't turn them). The text itself is the pieces joined, as
// it is stored and logged.
//
// Words are a literal, or `SystemText::words` for words the client made; anything else is outside:
//   ChatLine::system(SystemText::outside(name) + " has joined the room")
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

// Bytes [from, to) of a line's text that came from outside.
struct TextSpan {
    int64_t from = 0;
    int64_t to = 0;
    // What someone said (a reason, a topic, an error), which a log lets wrap to be read; a name stays on
    // one line.
    bool said = false;

    static constexpr auto fields() {
        return Fields{field("from", &TextSpan::from), field("to", &TextSpan::to),
                      field("said", &TextSpan::said)};
    }

    bool operator==(const TextSpan&) const = default;
};

struct SystemText {
    std::string text;
    // Where its outside pieces stand.
    std::vector<TextSpan> spans;

    // The client's own words, as written in the code.
    SystemText(const char* words) : text(words) {} // NOLINT(google-explicit-constructor): literals are words
    static SystemText words(std::string made);
    static SystemText outside(std::string_view sent);
    // Outside words that are said rather than named: a reason the server gave, a room's topic.
    static SystemText said(std::string_view sent);
    // A text already written, with where its outside pieces stand, as a record keeps the two.
    static SystemText noted(std::string written, std::vector<TextSpan> spans);

    SystemText& operator+=(const SystemText& more);

    bool operator==(const SystemText&) const = default;
};

SystemText operator+(SystemText first, const SystemText& second);

} // namespace velmorin
