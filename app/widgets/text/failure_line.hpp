#pragma once
// The one way a window shows why something failed: a refusal, a load that went wrong, a file that
// didn't install. The words are the server's or another program's as a rule, and a 10,000-character
// error laid out whole made a pane's failure as tall as the pane and cost its length at every layout.
// Shown here, they stand as outside text (outside_text.hpp), cut to a few lines with an ellipsis; the
// whole text is then the line's tooltip, itself cut to a tooltip's lines (PlainByDefault::showTip),
// and what a copy of the line gives. tests/failure_lines.cmake keeps windows from setting a failure
// line's text themselves.
#include "app/widgets/text/outside_text.hpp"

#include <QString>

#include <optional>
#include <string>

class QLabel;

namespace velmorin {
class SentenceLabel;
} // namespace velmorin

namespace velmorin::FailureLine {

// A few lines of what was said.
inline constexpr OutsideText::Bounds bounds{.characters = 240, .lines = 3};

// Whether the line shows while it has words and hides without, or is left as the window keeps it (a
// page of a stack, a row that shows for reasons of its own).
enum class Visibility { follows, kept };

void show(QLabel& line, const QString& failure, Visibility visibility = Visibility::follows);
// None clears the line.
void show(QLabel& line, const std::optional<Sentence>& failure, Visibility visibility = Visibility::follows);
// A refusal the client composed around outside text ("%1 didn't accept your buddy request."): each outside
// piece is cut on its own, at the line's width and in its tooltip, so that the app's words show whole
// and in order however long the name. A sentence that is one outside piece shows as the server's words.
void show(SentenceLabel& line, const Sentence& failure, Visibility visibility = Visibility::follows);
// The same in a label the member can select and copy from (a wrapping one keeps to the few lines).
void show(QLabel& line, const Sentence& failure, Visibility visibility = Visibility::follows);
// What the tooltip of a failure says: the words whole, each outside piece cut to share a tooltip's room.
QString tip(const Sentence& failure);

} // namespace velmorin::FailureLine
