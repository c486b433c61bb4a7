#pragma once
// A flat button that reads as a link: its text in the link colour of the palette around it, given as
// a rule so that it follows every change of look (a style sheet's palette(link) is read once).
#include "app/widgets/palette_rules.hpp"

namespace velmorin::PaletteRules {

inline void linkText(QWidget& button) {
    role(button, QPalette::ButtonText, [](const QPalette& around) { return color(Ink::link, around); });
}

} // namespace velmorin::PaletteRules
