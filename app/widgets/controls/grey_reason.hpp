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

} // namespace velmorin::GreyReason
