#include "app/widgets/pictures/symbols.hpp"

#include "app/appearance/color_math.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

static void loadAppResources() {
    Q_INIT_RESOURCE(resources);
}

namespace velmorin {
namespace {

constexpr std::pair<std::string_view, std::string_view> drawings[] = {
    {"lock.open.fill", "lock-open"},
    {"lock.shield", "lock-shield"},
    {"exclamationmark.octagon.fill", "octagon-alert"},
    {"xmark", "xmark"},
    {"gearshape", "gear"},
    {"gearshape.2", "gears"},
    {"paintpalette", "palette"},
    {"speaker.wave.2", "speaker"},
    {"play.fill", "play"},
    {"doc.text", "document"},
    {"hand.raised", "hand"},
    {"person.2.badge.gearshape", "people-gear"},
    {"hourglass", "hourglass"},
    {"tray.and.arrow.down", "tray-arrow-down"},
    {"exclamationmark.circle.fill", "exclamation-circle"},
    {"clock", "clock"},
    {"exclamationmark.triangle.fill", "exclamation-triangle"},
    {"info.circle", "info-circle"},
    {"person.badge.plus", "person-plus"},
    {"bubble.left.and.bubble.right", "bubbles"},
    {"magnifyingglass", "magnifier"},
    {"person.text.rectangle", "person-card"},
    {"envelope", "envelope"},
    {"square.grid.2x2", "grid"},
    {"dice", "dice"},
    {"shield.lefthalf.filled", "shield-half"},
    {"lock.fill", "lock-closed"},
    {"power", "power"},
    {"note.text", "note"},
    {"minus.circle.fill", "minus-circle"},
    {"chevron.down", "chevron-down"},
    {"iphone", "phone"},
    {"ipad", "tablet"},
    {"globe", "globe"},
    {"desktopcomputer", "desktop"},
    {"laptopcomputer.and.iphone", "laptop-phone"},
    {"lock.open", "lock-open-outline"},
    {"checkmark.circle.fill", "checkmark-circle"},
    {"exclamationmark.triangle", "triangle-alert"},
    {"text.bubble", "text-bubble"},
    {"doc.plaintext", "document-plain"},
    {"arrow.clockwise", "arrow-clockwise"},
    {"hand.raised.fill", "hand-filled"},
    {"megaphone.fill", "megaphone"},
    {"checkmark.shield.fill", "shield-check"},
    {"key.fill", "key"},
    {"minus.magnifyingglass", "zoom-out"},
    {"plus.magnifyingglass", "zoom-in"},
    {"checkmark.seal.fill", "checkmark-seal"},
    {"moon.fill", "moon"},
    {"moon.zzz.fill", "moon-zzz"},
    {"calendar", "calendar"},
    {"mappin.and.ellipse", "mappin"},
    {"circle", "circle"},
    {"circle.fill", "circle-fill"},
    {"person.crop.circle.badge.questionmark", "person-question"},
    {"person.2", "person-2"},
    {"die.face.5", "die-five"},
    {"ellipsis.circle", "ellipsis-circle"},
    {"exclamationmark.bubble", "bubble-exclamation"},
    {"tray", "tray"},
    {"photo.on.rectangle", "photos"},
    {"envelope.open", "envelope-open"},
    {"server.rack", "server-rack"},
    {"list.bullet.clipboard", "clipboard-list"},
    {"xmark.circle.fill", "xmark-circle"},
    {"person.3", "people-three"},
    {"plus", "plus"},
    {"trophy", "trophy"},
    {"door.left.hand.closed", "door-closed"},
    {"door.left.hand.open", "door-open"},
    {"arrow.triangle.2.circlepath", "arrows-circle"},
    {"pin.fill", "pin"},
    {"person.2.fill", "people"},
    {"house", "house"},
    {"rectangle.stack", "stack"},
    {"text.alignleft", "text-left"},
    {"tshirt", "shirt"},
    {"slider.horizontal.3", "sliders"},
    {"minus.circle", "minus-circle"},
    {"xmark.circle", "xmark-circle"},
    {"flag", "flag"},
    {"eye.slash", "eye-slash"},
    {"photo", "photo"},
    {"photo.on.rectangle.angled", "photos-angled"},
    {"music.note", "music-note"},
    {"person.fill.questionmark", "person-question"},
    {"checkmark.seal", "checkmark-seal-outline"},
    {"checkmark.circle", "checkmark-circle-outline"},
};

void ensureResources() {
    static const bool loaded = (loadAppResources(), true);
    (void)loaded;
}

} // namespace

QString Symbols::file(std::string_view name) {
    ensureResources();
    for (const auto& [symbol, drawing] : drawings) {
        if (symbol == name) {
            return QStringLiteral(":/symbols/") + qs(drawing) + QStringLiteral(".svg");
        }
    }
    return {};
}

namespace {

// The palette's inks a caller may hand in as "the text colour here". A symbol asked in one of them
// keeps that role rather than the colour, so it is drawn anew in the role's colour of whatever
// palette is current: light, dark, enabled or disabled.
constexpr QPalette::ColorRole inkRoles[] = {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                                            QPalette::PlaceholderText};

std::optional<QPalette::ColorRole> inkRole(const QColor& color) {
    const QPalette palette = QGuiApplication::palette();
    for (const QPalette::ColorRole role : inkRoles) {
        if (palette.color(QPalette::Active, role) == color) {
            return role;
        }
    }
    return std::nullopt;
}

// The text role that is drawn on a ground role.
QPalette::ColorRole textOn(QPalette::ColorRole ground) {
    switch (ground) {
    case QPalette::Button:
        return QPalette::ButtonText;
    case QPalette::Base:
    case QPalette::AlternateBase:
        return QPalette::Text;
    case QPalette::Highlight:
        return QPalette::HighlightedText;
    default:
        return QPalette::WindowText;
    }
}

// An ink that reads at 3:1 on the ground: as asked where it does, else moved toward the surface's own
// text (a secondary ink made for the window's ground may not read on a banner's tint), else toward
// black or white.
QColor readableOn(const QColor& ink, const QColor& ground, const QColor& text) {
    QColor opaque = ink;
    opaque.setAlphaF(1);
    if (ColorMath::contrast(opaque, ground) >= Theme::symbolContrast) {
        return opaque;
    }
    for (int step = 1; step <= 10; ++step) {
        const QColor moved = ColorMath::mix(opaque, text, step / 10.0);
        if (ColorMath::contrast(moved, ground) >= Theme::symbolContrast) {
            return moved;
        }
    }
    return ColorMath::readableOn(opaque, ground, Theme::symbolContrast);
}

// A symbol's colour, found when it is drawn: a rule over the palette of the surface under it at that
// moment, or a fixed colour (white on a header strip).
struct SymbolInk {
    Symbols::InkRule rule;
    QColor fixed;

    static SymbolInk of(const QColor& color) {
        if (const auto role = inkRole(color)) {
            return ofRole(*role);
        }
        return {nullptr, color};
    }
    static SymbolInk ofRole(QPalette::ColorRole role) {
        return {[role](const QPalette& palette) { return palette.color(role); }, QColor()};
    }

    QColor in(QIcon::Mode mode) const {
        const Symbols::Surface* surface = Symbols::Surface::current();
        QPalette palette = surface != nullptr ? surface->palette() : QGuiApplication::palette();
        QPalette::ColorRole ground = surface != nullptr ? surface->ground() : QPalette::Window;
        // A selected row's highlight lies behind the symbol, whatever colour it was asked in.
        if (mode == QIcon::Selected) {
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        }
        palette.setCurrentColorGroup(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active);
        if (rule) {
            // A control that can't be used says so by its faded ink, which need not read.
            const QColor ink = rule(palette);
            return mode == QIcon::Disabled
                       ? ink
                       : readableOn(ink, palette.color(ground), palette.color(textOn(ground)));
        }
        // A fixed colour is meant for the surface it sits on (white on a header strip); a button drawn
        // with its own face behind the symbol (hovered, held down, its menu open) puts the face there,
        // where the colour may vanish: the face's text reads on it.
        const bool onFace = mode == QIcon::Active || (surface != nullptr && ground == QPalette::Button);
        if (onFace && mode != QIcon::Disabled &&
            ColorMath::contrast(fixed, palette.color(QPalette::Button)) < Theme::symbolContrast) {
            return palette.color(QPalette::ButtonText);
        }
        return fixed;
    }
};

// Drawn once for each file, size, colour and scale and kept in the application's picture cache: a
// toolbar made again, or an icon painted again, reads its drawing instead of the file.
QPixmap drawSymbol(const QString& path, int size, const QColor& color, double devicePixelRatio) {
    const QString key = QStringLiteral("velmorin-symbol:%1:%2:%3:%4")
                            .arg(path)
                            .arg(size)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    const int pixels = static_cast<int>(size * devicePixelRatio + 0.5);
    pixmap = QPixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(path).render(&painter);
    // The drawings are black shapes; the colour takes their place and keeps their coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// An icon that draws its symbol when asked, in the ink's colour at that moment: a button made while
// the palette was light shows a light-on-dark symbol once it turns dark, with nothing to rebuild.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString path, SymbolInk ink) : path_(std::move(path)), ink_(std::move(ink)) {}
    SymbolIconEngine(QIcon shape, SymbolInk ink) : shape_(std::move(shape)), ink_(std::move(ink)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const double ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        painter->drawPixmap(QRect(rect.center() - QPoint(side / 2, side / 2), QSize(side, side)),
                            scaledPixmap(QSize(side, side), mode, state, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = std::min(size.width(), size.height());
        if (path_.isEmpty()) {
            return inkedShape(side, ink_.in(mode), scale);
        }
        return drawSymbol(path_, side, ink_.in(mode), scale);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QIconEngine* clone() const override {
        return path_.isEmpty() ? new SymbolIconEngine(shape_, ink_) : new SymbolIconEngine(path_, ink_);
    }
    QString key() const override { return QStringLiteral("velmorinSymbol"); }

private:
    QPixmap inkedShape(int side, const QColor& color, qreal scale) const {
        QPixmap pixmap = shape_.pixmap(QSize(side, side), scale);
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
        painter.end();
        return pixmap;
    }

    QString path_;
    QIcon shape_;
    SymbolInk ink_;
};

} // namespace

QPixmap Symbols::pixmap(std::string_view name, int size, const QColor& color, double devicePixelRatio) {
    const QString path = Symbols::file(name);
    if (path.isEmpty()) {
        const QIcon themed = QIcon::fromTheme(qs(name));
        return themed.pixmap(QSize(size, size), devicePixelRatio);
    }
    return drawSymbol(path, size, color, devicePixelRatio);
}

namespace {

QIcon symbolIcon(std::string_view name, SymbolInk ink) {
    const QString path = Symbols::file(name);
    if (path.isEmpty()) {
        return QIcon::fromTheme(qs(name));
    }
    return QIcon(new SymbolIconEngine(path, std::move(ink)));
}

} // namespace

QIcon Symbols::icon(std::string_view name, const QColor& color) {
    return symbolIcon(name, SymbolInk::of(color));
}

QIcon Symbols::icon(std::string_view name, QPalette::ColorRole role) {
    return symbolIcon(name, SymbolInk::ofRole(role));
}

QIcon Symbols::icon(std::string_view name, InkRule rule) {
    return symbolIcon(name, {std::move(rule), QColor()});
}

QIcon Symbols::icon(const QIcon& shape, QPalette::ColorRole role) {
    return QIcon(new SymbolIconEngine(shape, SymbolInk::ofRole(role)));
}

namespace {
const Symbols::Surface* innermost = nullptr;
} // namespace

Symbols::Surface::Surface(const QPalette& palette, QPalette::ColorRole ground)
    : palette_(palette), ground_(ground), outer_(innermost) {
    innermost = this;
}

Symbols::Surface::~Surface() {
    innermost = outer_;
}

const Symbols::Surface* Symbols::Surface::current() {
    return innermost;
}

QIcon Symbols::appIcon() {
    ensureResources();
    return QIcon(QStringLiteral(":/velmorin.svg"));
}

} // namespace velmorin
