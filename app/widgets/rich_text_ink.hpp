#pragma once
// A rich-text label's links take the palette's link colour when its text is laid out, and keep it: a
// label laid out in light mode would show dark-blue links on a dark window. This lays the text out
// again whenever the label's palette changes.
class QLabel;

namespace velmorin::RichTextInk {

void follow(QLabel& label);

} // namespace velmorin::RichTextInk
