/*
 * Turns a symbol's name into a coloured picture. The name is looked up in a fixed table for an SVG
 * built into the program; that drawing is rendered on a transparent pixmap and then recoloured,
 * and an icon gathers such pixmaps at several sizes and densities. A name the table lacks goes to
 * the desktop's icon theme instead. The built-in resources have to be registered before a path
 * into them is used, so both ways to such a path, the lookup and the application's icon, see to
 * that first.
 */
#include "app/widgets/symbols.hpp"

#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <utility>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function of the global namespace
// and does not work inside another one.
static void loadAppResources() { Q_INIT_RESOURCE(resources); }

namespace velmorin {
namespace {

// Searched from the top for an exact name. Several names may share one drawing: "minus.circle" and
// "minus.circle.fill" both give "minus-circle".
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
    // A local static is initialised once, even with several threads calling, so later calls cost
    // next to nothing. The comma turns the void call into a value to keep.
    static const bool loaded = (loadAppResources(), true);
    (void)loaded;
}

} // namespace

QString Symbols::file(std::string_view name) {
    ensureResources();
    for (const auto& [symbol, drawing] : drawings) {
        if (symbol == name) {
            return QStringLiteral(":/symbols/") + QString::fromUtf8(drawing.data(), static_cast<int>(drawing.size())) +
                   QStringLiteral(".svg");
        }
    }
    // Empty tells `pixmap` to try the icon theme.
    return {};
}

QPixmap Symbols::pixmap(std::string_view name, int size, const QColor& color, double devicePixelRatio) {
    const QString path = file(name);
    if (path.isEmpty()) {
        // The theme's picture keeps its own colours: `color` has no effect on this path.
        const QIcon themed = QIcon::fromTheme(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
        return themed.pixmap(QSize(size, size), devicePixelRatio);
    }
    // Rounded to the nearest whole pixel: 15 at a density of 1.5 is 22.5, which becomes 23.
    const int pixels = static_cast<int>(size * devicePixelRatio + 0.5);
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's contents are undefined, and the recolouring below relies on zero alpha
    // wherever nothing is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(path).render(&painter);
    // The drawings are black shapes; the colour takes their place and keeps their coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // An edge pixel half covered by the shape ends up in `color` at half strength, and an empty
    // one stays empty.
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    // Set only after painting, so that the steps above work in real pixels; from here a 32-pixel
    // pixmap at density 2 counts as 16 wide.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// The colour is fixed into the six pixmaps, so another colour needs a new icon. Size 16 at density
// 2 and size 32 at density 1 both have 32 pixels, and only the ratio they carry tells them apart.
QIcon Symbols::icon(std::string_view name, const QColor& color) {
    QIcon icon;
    for (const double ratio : {1.0, 2.0}) {
        for (const int size : {16, 24, 32}) {
            icon.addPixmap(pixmap(name, size, color, ratio));
        }
    }
    return icon;
}

QIcon Symbols::appIcon() {
    ensureResources();
    return QIcon(QStringLiteral(":/velmorin.svg"));
}

} // namespace velmorin
