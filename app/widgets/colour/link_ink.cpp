#include "app/widgets/colour/link_ink.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sizes/text_styles.hpp"

#include <QWidget>

namespace velmorin::PaletteRules {

void linkText(QWidget& control) {
    // On a skin it is drawn on the skin's surfaces, and reads on them as any fixed ink does.
    role(control, QPalette::ButtonText, [](const QPalette& around) {
        const QColor link = color(Ink::link, around);
        return Theme::onWindow(around, link, link);
    });
    control.setProperty(linkProperty, true);
    control.setCursor(Qt::PointingHandCursor);
    TextStyles::keepUnderlined(control);
}

bool isLink(const QWidget& widget) {
    return widget.property(linkProperty).toBool();
}

} // namespace velmorin::PaletteRules
