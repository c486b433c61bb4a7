#include "app/appearance/theme.hpp"

#include "protocol/records/text/readable_color.hpp"

#include <QGuiApplication>
#include <QPalette>

namespace velmorin {

Theme Theme::current() { return Theme(LookSource::shared().look()); }

const Palette& Theme::palette() const { return look_.colorway.palette(look_.isDark); }

QColor Theme::accent() { return QGuiApplication::palette().color(QPalette::Highlight); }

const std::vector<Theme::FixedInk>& Theme::fixedInks() {
    static const std::vector<FixedInk> table{
        {"red", QColor(0xd7, 0x00, 0x15), QColor(0xff, 0xb3, 0xb3)},
        {"green", QColor(0x1a, 0x6b, 0x2e), QColor(0x4c, 0xd9, 0x64)},
        {"orange", QColor(0xa3, 0x52, 0x00), QColor(0xff, 0xa6, 0x2b)},
        {"purple", QColor(0x8e, 0x44, 0xad), QColor(0xcc, 0x99, 0xee)},
        {"yellow", QColor(0x85, 0x66, 0x00), QColor(0xe0, 0xb0, 0x00)},
    };
    return table;
}

namespace {

const Theme::FixedInk& fixedInk(std::string_view name) {
    for (const Theme::FixedInk& ink : Theme::fixedInks()) {
        if (ink.name == name) {
            return ink;
        }
    }
    return Theme::fixedInks().front();
}

} // namespace

QColor Theme::destructive(const QPalette& palette) {
    const FixedInk& red = fixedInk("red");
    return palette.color(QPalette::Button).lightness() < 128 ? red.onDark : red.onLight;
}

QColor Theme::onWindow(const QPalette& palette, const QColor& onLight, const QColor& onDark) {
    return palette.color(QPalette::Window).lightness() < 128 ? onDark : onLight;
}

QColor Theme::green(const QPalette& palette) { return onWindow(palette, fixedInk("green").onLight, fixedInk("green").onDark); }

QColor Theme::orange(const QPalette& palette) {
    return onWindow(palette, fixedInk("orange").onLight, fixedInk("orange").onDark);
}

QColor Theme::yellow(const QPalette& palette) {
    return onWindow(palette, fixedInk("yellow").onLight, fixedInk("yellow").onDark);
}

QColor Theme::purple(const QPalette& palette) {
    return onWindow(palette, fixedInk("purple").onLight, fixedInk("purple").onDark);
}

QColor Theme::color(std::string_view text) {
    const auto components = ReadableColor::components(text);
    if (!components) {
        return accent();
    }
    return QColor::fromRgbF(static_cast<float>(components->r), static_cast<float>(components->g),
                            static_cast<float>(components->b), 1.0F);
}

std::optional<QColor> Theme::unlessDefault(const std::string& value) const {
    if (look_.colorway.isDefault()) {
        return std::nullopt;
    }
    return color(value);
}

QColor Theme::gold() const { return color(palette().highlight); }
std::optional<QColor> Theme::card() const { return unlessDefault(palette().card); }

std::string Theme::logBackground(bool darkScheme) const {
    if (look_.colorway.isDefault()) {
        return darkScheme ? "#1e1e1e" : "#ffffff";
    }
    return palette().card;
}

QLinearGradient Theme::header(double height) const {
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, color(palette().accent));
    gradient.setColorAt(1, color(palette().accent2));
    return gradient;
}

QColor Theme::theirs() const { return color(palette().theirs); }
QColor Theme::mine() const { return color(palette().mine); }
QColor Theme::purple() const { return color(Colorway::mix(palette().accent, palette().accent2, 0.5)); }
QColor Theme::stripInk() const { return color(palette().stripInk); }
std::optional<QColor> Theme::tint() const { return unlessDefault(palette().accent2); }
std::optional<QColor> Theme::paper() const { return unlessDefault(palette().paper); }

QColor Theme::emote() {
    static const QColor fixed = QColor::fromRgbF(0.55F, 0.2F, 0.7F, 1.0F);
    return fixed;
}

} // namespace velmorin
