#pragma once
// A field the member edits that opens holding outside text: a group's or a chat's name to rename, a
// room's topic. Qt shows a field's text as it is, so an unterminated U+202E in a name turns what follows
// it within the field, the member's own typing among it, and can make one name read as another.
// Prefilled here, the field shows the text as a line does (outside_text.hpp): its controls as visible
// marks, a right-to-left name isolated, so that the field reads in its own direction with the typing
// where the member puts it. What the field holds comes back exact: the characters the member left of
// the prefilled text as they were sent, and what they typed as typed (tests/outside_set_text.cmake
// keeps windows from prefilling a field with a record's text themselves).
#include "protocol/records/outside_words.hpp"

#include <QString>

#include <string>
#include <string_view>

class QInputDialog;
class QLineEdit;

namespace velmorin::PrefilledField {

void prefill(QLineEdit& field, const QString& sent);
// The prompt's own field.
void prefill(QInputDialog& prompt, const QString& sent);
// A record's text, as it was sent.
void prefill(QLineEdit& field, const OutsideWords& sent);
void prefill(QInputDialog& prompt, const OutsideWords& sent);

// A rule that keeps a prefix of what a field holds (at most so many characters, one emoji).
using Rule = std::string (*)(std::string_view);
// Keeps the field to what the rule allows of each new content, counting the characters the member
// reads: a control sent with the prefilled text shows as a mark and counts for nothing, so a field
// left as it was prefilled gives back exactly what came.
void limit(QLineEdit& field, Rule rule);

// What the field holds: the characters left of the prefilled text as they were sent, followed through
// each edit, and what the member typed as typed.
QString text(const QLineEdit& field);
QString text(const QInputDialog& prompt);

} // namespace velmorin::PrefilledField
