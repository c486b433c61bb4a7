#ifndef VELMORIN_PROTOCOL_RECORDS_OUTSIDE_WORDS_HPP
#define VELMORIN_PROTOCOL_RECORDS_OUTSIDE_WORDS_HPP
// Text that came from outside the program: from the server, another member or an outside network (a
// name, a topic, a message, a profile's words). A record's field of such text is OutsideWords rather
// than a plain std::string, and it holds its bytes to itself: nothing turns it into a std::string, a
// string view or a QString by itself, so the application shows it only through its text calls, in its
// shape (a line, a paragraph, a piece of a sentence, app/widgets/text/). The program's logic, which
// compares, keys, codes and logs the UTF-8 it is, reads it through outside_bytes.hpp, a header the
// application's files can't include.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace velmorin {

class OutsideWords {
public:
    OutsideWords() = default;
    // Anything may become outside words; nothing turns them back into plain text but the text calls.
    OutsideWords(std::string text) : bytes_(std::move(text)) {} // NOLINT(google-explicit-constructor)
    OutsideWords(std::string_view text) : bytes_(text) {}       // NOLINT(google-explicit-constructor)
    OutsideWords(const char* text) : bytes_(text) {}            // NOLINT(google-explicit-constructor)
    OutsideWords(const char* text, std::size_t size) : bytes_(text, size) {}

    bool empty() const { return bytes_.empty(); }
    // In bytes of UTF-8, as a bound on a record's text counts it.
    std::size_t size() const { return bytes_.size(); }
    // Equal when two texts are the same once canonically composed, as records compare.
    bool canonicallyEqual(const OutsideWords& other) const;
    std::size_t canonicalHash() const;
    std::size_t hash() const noexcept { return std::hash<std::string>{}(bytes_); }

    bool operator==(const OutsideWords&) const = default;
    auto operator<=>(const OutsideWords&) const = default;

private:
    friend struct OutsideBytes;
    std::string bytes_;
};

} // namespace velmorin

template <> struct std::hash<velmorin::OutsideWords> {
    std::size_t operator()(const velmorin::OutsideWords& words) const noexcept { return words.hash(); }
};

#endif // VELMORIN_PROTOCOL_RECORDS_OUTSIDE_WORDS_HPP
