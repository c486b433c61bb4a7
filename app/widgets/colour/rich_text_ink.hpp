#pragma once
// A rich-text label's links are laid out in the application's link colour, whatever the label's own
// palette says (a skin's surface under a dark desktop's light blue), and keep it. This gives them the
// label's own link colour as it is painted, after any change of look or of its text.
class QLabel;

namespace velmorin::RichTextInk {

void follow(QLabel& label);

} // namespace velmorin::RichTextInk
