#pragma once
// The interface's colours, taken from a look: the current palette's colours as ready colours, the
// header gradient and the chat log's background. A palette colour that is not "#rrggbb" shows as the
// desktop's accent colour; the texts are never handed to a lenient colour parser.
#include "app/appearance/color_math.hpp"
#include "app/appearance/look.hpp"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPalette>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class Theme {
public:
    explicit Theme(Look look) : look_(std::move(look)) {}
    // The theme of the process's current look.
    static Theme current();

    // The palette the look draws with: a colorway's fixed scheme wins, else light or dark.
    const Palette& palette() const;
    const Look& look() const { return look_; }

    QColor gold() const;
    std::optional<QColor> card() const;
    // "#rrggbb"; only the default colorway looks at the scheme asked for.
    std::string logBackground(bool darkScheme) const;
    // Accent at the top to second accent at the bottom, for a strip of this height, each shade deepened
    // where the strip's ink would not read on it well.
    QLinearGradient header(double height) const;
    QColor headerTop() const;
    QColor headerBottom() const;
    QColor theirs() const;
    QColor mine() const;
    QColor purple() const;
    QColor stripInk() const;
    std::optional<QColor> tint() const;
    std::optional<QColor> paper() const;
    static QColor emote();

    // A "#rrggbb" text as a colour, or the desktop's accent colour for anything else.
    static QColor color(std::string_view text);
    static QColor accent();
    // Red for a destructive button's title that reads on this palette's button face, light or dark.
    static QColor destructive(const QPalette& palette);
    // The status colours of text and symbols (done, waiting) in a shade that reads on this palette's
    // window, light or dark.
    static QColor red(const QPalette& palette);
    static QColor green(const QPalette& palette);
    static QColor orange(const QPalette& palette);
    static QColor purple(const QPalette& palette);
    static QColor yellow(const QPalette& palette);
    // What a dot or a light says of a member's or a connection's presence. Every status colour the
    // windows draw (a buddy's row, Find People's results, an outside account's light) is this one rule:
    // the shade made for this palette's window, light or dark, moved to read at 3:1 on the ground
    // it is drawn on.
    enum class Presence { online, away, idle, offline, connecting, failed };
    static QColor presence(Presence presence, const QPalette& palette, const QColor& ground);
    // One of two shades of a colour, the one made for this palette's window: light or dark.
    static QColor onWindow(const QPalette& palette, const QColor& onLight, const QColor& onDark);
    // What text (4.5:1) and large text and symbols (3:1) need on their ground.
    static constexpr double bodyContrast = ColorMath::textContrast;
    static constexpr double symbolContrast = ColorMath::edgeContrast;
    // What any text on a saturated ground (a chosen row's) needs of its ink to read at 4.5:1 as drawn.
    static constexpr double smallTextContrast = bodyContrast * 1.3;
    // What a pale or coloured text under 12 px (a member's "Operator" tag) needs of its ink: at 1× its
    // strokes cover hardly a pixel whole, and most of a word is drawn a quarter fainter than its ink.
    static constexpr double smallFaceContrast = bodyContrast * 1.5;
    // The contrast text in this font needs: large text (24 px, or 19 px bold) 3:1, any other 4.5:1.
    static double contrastFor(const QFont& font);
    // The contrast a pale or coloured text in this font is given so that it reads at what it needs as
    // drawn: under 12 px `smallFaceContrast`; at 12 px (a skin's caption among them) its strokes cover no
    // pixel whole at 1× and it reads some 10 % fainter than its ink, so `smallTextContrast`.
    static double drawnContrastFor(const QFont& font);
    // A chosen row's highlight and the text on it, made from a tint for a list whose ground is
    // `ground`: the highlight stands out from the ground as a state does (3:1) and `text` reads on it
    // as a chosen row's small lines need (`smallTextContrast`). Where no shade does both with `text`
    // (white text on a dark list leaves no room between), the text turns to the other extreme and the
    // highlight moves away from it.
    struct Selection {
        QColor highlight;
        QColor text;
    };
    static Selection selection(const QColor& tint, const QColor& ground, const QColor& text);
    // The skin's own secondary colour ("muted") where the skin gives one that reads at `minimum` on
    // `ground`; else the surface's `ink` faded to `strength` over it.
    static QColor secondaryOn(const QColor& ink, const QColor& ground, double strength,
                              double minimum = bodyContrast);
    // The ink for text across rows `from` to `to` of a header strip `height` high: the colorway's strip
    // ink where it reads at `minimum` on every shade of the header's gradient under it, else black or
    // white, whichever reads better there.
    QColor headerInk(double height, double from, double to, double minimum) const;

    // The fixed colours the windows draw status, warnings and refusals in: one row each, a shade for
    // light grounds and one for dark, each reading at 4.5:1 on the window, base and button colours of
    // its mode.
    struct FixedInk {
        const char* name;
        QColor onLight;
        QColor onDark;
    };
    static const std::vector<FixedInk>& fixedInks();

private:
    std::optional<QColor> unlessDefault(const std::string& value) const;

    Look look_;
};

} // namespace velmorin
