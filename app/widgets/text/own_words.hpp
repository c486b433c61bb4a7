#pragma once
// The words a wrapping label of the app's own words takes (SheetLook::wrappingLabel).
#include <QString>

#include <string_view>
#include <utility>

namespace velmorin::SheetLook {

// The app's own words, fixed when the program is built: a literal or an entry of a catalogue of words.
// Nothing that arrives as the program runs can become one, so text that came from the server, a package
// or another member can't reach a wrapping label of the app's words; it goes in an outsideLabel.
class OwnWords {
public:
    consteval OwnWords(const char* words) : words_(words) {}      // NOLINT(google-explicit-constructor)
    consteval OwnWords(std::string_view words) : words_(words) {} // NOLINT(google-explicit-constructor)
    QString text() const;

private:
    std::string_view words_;
};
// Words the app puts together as it runs (a count, a sentence of its own made by a rule), named so where
// they are made: tests/outside_labels.cmake reads what each is made of, and fails on outside text in it.
struct ComposedWords {
    explicit ComposedWords(QString words) : text(std::move(words)) {}
    QString text;
};

} // namespace velmorin::SheetLook
