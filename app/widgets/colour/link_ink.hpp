#pragma once
// A flat button that reads as a link: its text in the link colour of the palette around it, given as
// a rule so that it follows every change of look (a style sheet's palette(link) is read once).
#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"

namespace velmorin::PaletteRules {

inline void linkText(QWidget& button) {
    // On a skin it is drawn on the skin's surfaces, and reads on them as any fixed ink does.
    role(button, QPalette::ButtonText, [](const QPalette& around) {
        const QColor link = color(Ink::link, around);
        return Theme::onWindow(around, link, link);
    });
}

} // namespace velmorin::PaletteRules
