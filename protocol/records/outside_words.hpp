#ifndef VELMORIN_PROTOCOL_RECORDS_OUTSIDE_WORDS_HPP
#define VELMORIN_PROTOCOL_RECORDS_OUTSIDE_WORDS_HPP
// Text that came from outside the program: from the server, another member or an outside network (a
// name, a topic, a message, a profile's words). A record's field of such text is OutsideWords rather
// than a plain std::string, so the program's logic reads it as the UTF-8 it is (it is a std::string)
// while the application can't turn it into a QString by accident: the app's `qs()` is deleted for it,
// it hands out no C string or buffer, a sentence takes it only as an outside piece, and
// app/widgets/text/ is where it is shown, in its shape (a line, a paragraph, a piece of a sentence).
#include <functional>
#include <string>
#include <utility>

namespace velmorin {

class OutsideWords : public std::string {
public:
    using std::string::string;
    OutsideWords() = default;
    OutsideWords(std::string text) : std::string(std::move(text)) {} // NOLINT(google-explicit-constructor)

    // Not a C string nor a buffer for a widget's text: shown, it takes its shape (app/widgets/text/).
    const char* c_str() const = delete;
    const char* data() const = delete;
};

} // namespace velmorin

template <> struct std::hash<velmorin::OutsideWords> : std::hash<std::string> {};

#endif // VELMORIN_PROTOCOL_RECORDS_OUTSIDE_WORDS_HPP
