#pragma once
// Plain text laid out in lines of a width, for the widgets that draw wrapped text themselves.
class QTextLayout;

namespace velmorin::TextLines {

// Lays the layout's text out in lines as wide as the width, with the layout's own option and font, and
// gives back the height of the lines.
int layOut(QTextLayout& layout, int width);

} // namespace velmorin::TextLines
