#include "app/appearance/appearance_sync.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/look.hpp"
#include "app/platform/portal_settings.hpp"
#include "app/screenshots/snapshots.hpp"
#include "clientkit/appearance/appearance_store.hpp"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace velmorin {
namespace {

// Dark surfaces for the standard controls, in the spirit of the default colorway's dark palette but
// neutral, so that any colorway's tint sits well on them.
QPalette darkPalette(const QPalette& desktop) {
    QPalette dark = desktop;
    const QColor window(0x2d, 0x2d, 0x30);
    const QColor base(0x1e, 0x1e, 0x21);
    const QColor text(0xee, 0xee, 0xf0);
    const QColor disabledText(0x80, 0x80, 0x86);
    const QColor button(0x3a, 0x3a, 0x3e);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, QColor(0x26, 0x26, 0x2a));
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, button);
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::ToolTipBase, button);
        dark.setColor(group, QPalette::ToolTipText, text);
        dark.setColor(group, QPalette::PlaceholderText, disabledText);
        dark.setColor(group, QPalette::BrightText, Qt::white);
        dark.setColor(group, QPalette::Link, QColor(0x6f, 0xb2, 0xff));
        dark.setColor(group, QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    dark.setColor(QPalette::Disabled, QPalette::Window, window);
    dark.setColor(QPalette::Disabled, QPalette::Base, window);
    dark.setColor(QPalette::Disabled, QPalette::Button, button);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    dark.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    dark.setColor(QPalette::All, QPalette::Light, QColor(0x4a, 0x4a, 0x4f));
    dark.setColor(QPalette::All, QPalette::Midlight, QColor(0x3e, 0x3e, 0x42));
    dark.setColor(QPalette::All, QPalette::Mid, QColor(0x26, 0x26, 0x29));
    dark.setColor(QPalette::All, QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
    dark.setColor(QPalette::All, QPalette::Shadow, Qt::black);
    return dark;
}

} // namespace

bool AppearanceSync::systemDark(const PortalSettings& portal) {
    return DesktopLook::colorScheme(portal) == DesktopLook::Scheme::dark;
}

bool AppearanceSync::drawsDark(std::optional<bool> forcedDark, bool systemDark) {
    return forcedDark.value_or(systemDark);
}

bool AppearanceSync::isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

namespace {

// Placeholders and the secondary texts are drawn in the placeholder colour; a desktop's (half the text
// colour's opacity) reads at under 4.5:1 on its window. Here it is the secondary ink (ColorMath): it
// reads as a small caption needs to as drawn, on the window and the fields, in light and dark alike.
// A field that can't be used keeps its prompt readable too: the disabled group's is the active text's.
QPalette withReadablePlaceholder(QPalette palette) {
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text =
            palette.color(group == QPalette::Disabled ? QPalette::Active : group, QPalette::WindowText);
        palette.setColor(group, QPalette::PlaceholderText,
                         ColorMath::secondary(text, palette.color(group, QPalette::Window),
                                              palette.color(group, QPalette::Base)));
    }
    return palette;
}

} // namespace

QPalette AppearanceSync::palette(bool dark, const QPalette& desktop) {
    if (isDark(desktop) == dark) {
        return withReadablePlaceholder(desktop);
    }
    if (dark) {
        return withReadablePlaceholder(darkPalette(desktop));
    }
    // The desktop's palette is dark and light is wanted: the style's own light palette.
    return withReadablePlaceholder(QApplication::style() != nullptr ? QApplication::style()->standardPalette()
                                                                    : QPalette(Qt::white));
}

void AppearanceSync::start() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) {
        arguments.push_back(argument.toStdString());
    }
    start(arguments, AppearanceStore::shared(), PortalSettings::shared());
}

AppearanceSync* AppearanceSync::start(const std::vector<std::string>& arguments, AppearanceStore& store,
                                      PortalSettings& portal) {
    if (Snapshots::requestedDirectory(arguments)) {
        return nullptr;
    }
    return new AppearanceSync(store, portal);
}

AppearanceSync::AppearanceSync(AppearanceStore& store, PortalSettings& portal)
    : QObject(&store), store_(store), portal_(portal), desktop_(QApplication::palette()) {
    connect(&portal_, &PortalSettings::changed, this, [this] { readSystem(); });
    DesktopLook::watch(portal_);
    readSystem();
    connect(&store_, &AppearanceStore::appearanceChanged, this, &AppearanceSync::follow);
    connect(&store_, &AppearanceStore::systemDarkChanged, this, &AppearanceSync::follow);
    connect(&store_, &AppearanceStore::skinChanged, this, &AppearanceSync::follow);
    follow();
}

void AppearanceSync::wear(const QPalette& palette) {
    QApplication::setPalette(palette);
    // A widget dressed by a style sheet keeps the palette it was polished with; polished again, it
    // takes the new one (a hovered button's face would stay light on a dark window).
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->styleSheet().isEmpty()) {
            widget->setStyleSheet(widget->styleSheet());
        }
    }
}

void AppearanceSync::readSystem() {
    store_.setSystemDark(systemDark(portal_));
}

void AppearanceSync::follow() {
    const bool dark = drawsDark(store_.forcedDark(), store_.systemDark());
    if (appliedDark_ == dark) {
        return;
    }
    appliedDark_ = dark;
    const QPalette wanted = palette(dark, desktop_);
    if (wanted == QApplication::palette()) {
        return;
    }
    wear(wanted);
    // The windows' frames build on the application's palette when the look changes; the look may
    // have been published before this palette was set, so it is published again on top of it.
    LookSource::shared().setLook(LookSource::shared().look());
}

} // namespace velmorin
