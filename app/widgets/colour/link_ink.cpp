#include "app/widgets/colour/link_ink.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sizes/text_styles.hpp"

#include <QWidget>

namespace velmorin::PaletteRules {

void linkText(QWidget& control) {
    // On a skin it is drawn on the skin's surfaces, and reads on them as any fixed ink does.
    // It stands on its window or on a list's or card's ground, in its own face (a small one needs more).
    role(control, QPalette::ButtonText, [&control](const QPalette& around) {
        const double needed = Theme::drawnContrastFor(control.font());
        QColor link = color(Ink::link, around);
        for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base}) {
            link = ColorMath::readableOn(link, around.color(ground), needed);
        }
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
