#pragma once
// The one way a button that a rule can turn grey says why: a line beside it, in the window's own
// words, in the secondary colour, hidden while the button can be used. A grey default or destructive
// button with nothing beside it left the member clicking at something that did nothing; every sheet
// and compose row that greys one goes through here, so the button and its line can't disagree.
#include "protocol/records/sentence.hpp"

#include <optional>
#include <string_view>

class QAbstractButton;
class QLabel;
class QString;
class QWidget;

namespace velmorin::GreyReason {

// The line, hidden until there is a reason; the window places it beside (or under) its button.
QLabel* line(QWidget* parent = nullptr);
// Shows the reason, or hides the line with none.
void show(QLabel& line, const std::optional<Sentence>& why);
// The button is on exactly while there is no reason; the reason is also its accessible description.
void apply(QAbstractButton& button, QLabel& line, const std::optional<Sentence>& why);
// The same for a rule's own words.
void apply(QAbstractButton& button, QLabel& line, std::optional<std::string_view> why);
// The button is off for a reason another line of its window shows already (a compose row's, for a
// connection that is down): the same words are its description, and no second line repeats them.
void saidElsewhere(QAbstractButton& button, const Sentence& why);
// As apply, for a button also grey while its field is empty (a compose row's Send): the field's
// prompt, shown while it is empty, says what to do, so it is the reason and the line stays hidden.
void apply(QAbstractButton& button, QLabel& line, const std::optional<Sentence>& why, const QString& prompt,
           bool fieldEmpty);

} // namespace velmorin::GreyReason
