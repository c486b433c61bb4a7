#pragma once
// A sentence of the client's own words with outside text among them ("Ada joined", "Delete %1?"): a
// member's or a room's name, a reason the server gave, each outside piece noted where it stands, so
// that a window can cut and isolate it on its own (a long or right-to-left name or a direction control
// can't push out or turn the words around it). The session writes its lines, errors and refusals in
// it, and the app shows its labels, titles and alerts through it (app/widgets/text/text.hpp). The text
// itself is the pieces joined, as it is stored, logged and copied.
//
// Words are a literal, or `Sentence::words` for words the code made; anything else is outside:
//   ChatLine::system(Sentence::outside(name) + " has joined the room")
//   Sentence::of("Delete %1?", {room.name})
#include "protocol/records/coding/record.hpp"
#include "protocol/records/outside_words.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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

struct Sentence {
    // The pieces joined, as a record keeps it.
    std::string text;
    // Where its outside pieces stand.
    std::vector<TextSpan> spans;

    Sentence() = default;
    // The client's own words, as written in the code.
    Sentence(const char* words) : text(words) {} // NOLINT(google-explicit-constructor): literals are words
    // A record's text is outside words, never the code's own: it is a piece (`outside`, `said`, `of`).
    static Sentence words(std::string_view made);
    static Sentence outside(const OutsideWords& sent);
    // Outside words that are said rather than named: a reason the server gave, a room's topic.
    static Sentence said(const OutsideWords& sent);
    // A text already written, with where its outside pieces stand, as a record keeps the two.
    static Sentence noted(const OutsideWords& written, std::vector<TextSpan> spans);
    // The app's own words in which "%1" to "%9" stand for the outside pieces given, in their order: how
    // words are written around outside text whole, so that a long or right-to-left name stands where
    // the words say. A mark with no piece given stays as written.
    static Sentence of(std::string_view pattern, std::initializer_list<OutsideWords> outside);

    // The words and the outside text as they were sent: what a copy gives.
    const std::string& sent() const { return text; }
    bool empty() const { return text.empty(); }

    // A run of the sentence: the app's words, or one outside piece.
    struct Piece {
        std::string_view text;
        bool outside = false;
        bool said = false;
    };
    // The runs in order, joined the text. Spans kept with a line come back from the client's files, so
    // they are taken only within the text and in order.
    std::vector<Piece> pieces() const;

    Sentence& operator+=(const Sentence& more);

    bool operator==(const Sentence&) const = default;
};

Sentence operator+(Sentence first, const Sentence& second);

} // namespace velmorin
