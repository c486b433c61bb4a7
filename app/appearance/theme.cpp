#include "app/appearance/theme.hpp"

#include "protocol/records/text/readable_color.hpp"

#include <QGuiApplication>
#include <QPalette>

namespace velmorin {

Theme Theme::current() { return Theme(LookSource::shared().look()); }

const Palette& Theme::palette() const { return look_.colorway.palette(look_.isDark); }

QColor Theme::accent() { return QGuiApplication::palette().color(QPalette::Highlight); }

QColor Theme::destructive(const QPalette& palette) {
    return palette.color(QPalette::Button).lightness() < 128 ? QColor(0xff, 0x7a, 0x7a) : QColor(0xd7, 0x00, 0x15);
}

QColor Theme::onWindow(const QPalette& palette, const QColor& onLight, const QColor& onDark) {
    return palette.color(QPalette::Window).lightness() < 128 ? onDark : onLight;
}

QColor Theme::green(const QPalette& palette) { return onWindow(palette, QColor(0x24, 0x8a, 0x3d), QColor(0x4c, 0xd9, 0x64)); }

QColor Theme::orange(const QPalette& palette) { return onWindow(palette, QColor(0xb8, 0x5c, 0x00), QColor(0xff, 0xa6, 0x2b)); }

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
