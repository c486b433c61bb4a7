#pragma once
// A control that reads as a link (a flat button that opens a page, another app or a pane): its words in
// the link colour of the palette around it, given as a rule so that it follows every change of look (a
// style sheet's palette(link) is read once), underlined, and the hand over it. The underline is the cue
// every look keeps, High Contrast's too, where a link's colour may stand little apart from the words
// around it: it is kept through every font the control is given after (a text style, a look's face, a
// font set by hand), so no order of calls drops it.
class QWidget;

namespace velmorin::PaletteRules {

void linkText(QWidget& control);

// A control made a link carries this property, for whoever reads what the windows show.
constexpr const char* linkProperty = "paletteLink";
bool isLink(const QWidget& widget);

} // namespace velmorin::PaletteRules
