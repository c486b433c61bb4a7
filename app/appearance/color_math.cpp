#include "app/appearance/color_math.hpp"

#include "protocol/records/text/readable_color.hpp"

#include <algorithm>
#include <cstdlib>

namespace velmorin::ColorMath {

QColor mix(const QColor& from, const QColor& to, double share) {
    const double amount = std::clamp(share, 0.0, 1.0);
    const auto part = [amount](double start, double end) {
        return static_cast<float>(start + (end - start) * amount);
    };
    return QColor::fromRgbF(part(from.redF(), to.redF()), part(from.greenF(), to.greenF()),
                            part(from.blueF(), to.blueF()));
}

double contrast(const QColor& one, const QColor& other) {
    const auto components = [](const QColor& color) {
        return ReadableColor::Components{color.redF(), color.greenF(), color.blueF()};
    };
    return ReadableColor::contrast(components(one), components(other));
}

QColor extremeFor(const QColor& ground) {
    return contrast(Qt::black, ground) >= contrast(Qt::white, ground) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor readableOn(const QColor& color, const QColor& ground, double minimum) {
    QColor opaque = color;
    opaque.setAlphaF(1);
    if (contrast(opaque, ground) >= minimum) {
        return opaque;
    }
    const QColor extreme = extremeFor(ground);
    // The least step toward the extreme that reads keeps as much of the colour's own hue as it can.
    for (int step = 1; step <= 20; ++step) {
        const QColor moved = mix(opaque, extreme, step / 20.0);
        if (contrast(moved, ground) >= minimum) {
            return moved;
        }
    }
    return extreme;
}

QColor apartFrom(const QColor& ground, const QColor& toward, double minimum, double from) {
    for (double share = from; share < 1; share += 0.05) {
        const QColor moved = mix(ground, toward, share);
        if (contrast(moved, ground) >= minimum) {
            return moved;
        }
    }
    // A text colour too close to its ground for any step: the extreme that reads there.
    return contrast(toward, ground) >= minimum ? toward : extremeFor(ground);
}

double fadedShare(const QColor& ink, const QColor& ground, double strength, double minimum) {
    QColor opaque = ink;
    opaque.setAlphaF(1);
    if (contrast(opaque, ground) < textContrast) {
        return 1;
    }
    // A little above the line: small text at 1× has no fully covered pixel, so it reads a shade fainter
    // than its ink.
    constexpr double drawnMargin = 0.1;
    for (double amount = std::clamp(strength, 0.0, 1.0); amount < 1; amount += 0.02) {
        if (contrast(mix(ground, opaque, amount), ground) >= minimum + drawnMargin) {
            return amount;
        }
    }
    return 1;
}

QColor faded(const QColor& ink, const QColor& ground, double strength, double minimum) {
    QColor opaque = ink;
    opaque.setAlphaF(1);
    const double share = fadedShare(ink, ground, strength, minimum);
    return share >= 1 ? opaque : mix(ground, opaque, share);
}

double secondaryStrength(const QColor& ink, const QColor& ground) {
    // 7:1 where the ink has room for it; an ink that reads at less on its ground (a skin's brown on its
    // cream) would come out at 7:1 next to itself, so there the secondary stands apart from it by as
    // much as the light palette's does from black, yet no fainter than small text needs to read.
    constexpr double least = 0.7;
    constexpr double roomy = 7.0;
    constexpr double apart = 1.75;
    constexpr double smallest = textContrast * 1.3;
    const double wanted = std::min(roomy, std::max(smallest, contrast(ink, ground) / apart));
    double amount = least;
    while (amount < 1 && contrast(mix(ground, ink, amount), ground) < wanted) {
        amount = std::min(1.0, amount + 0.05);
    }
    return amount;
}

QColor secondary(const QColor& ink, const QColor& window, const QColor& base) {
    const QColor onWindow = mix(window, ink, secondaryStrength(ink, window));
    if (contrast(onWindow, base) >= textContrast) {
        return onWindow;
    }
    // A base far from the window (a light field on a dark skin's surface): the ink itself where it
    // reads on both, else moved toward what reads on the base, keeping to the window too.
    QColor opaque = ink;
    opaque.setAlphaF(1);
    const QColor onBoth = contrast(opaque, base) >= textContrast
                              ? mix(base, opaque, secondaryStrength(opaque, base))
                              : readableOn(onWindow, base);
    return contrast(onBoth, window) >= textContrast ? onBoth : readableOn(onBoth, window);
}

namespace {

// How coloured an ink is: its strongest channel less its weakest, 0 for a grey, 1 for a pure hue.
double chroma(const QColor& color) {
    const float red = color.redF();
    const float green = color.greenF();
    const float blue = color.blueF();
    return std::max({red, green, blue}) - std::min({red, green, blue});
}

} // namespace

bool hueApart(const QColor& ink, const QColor& words) {
    // A fifth of the way from a grey to a pure hue shows as a colour at a text's size; the hues of two
    // colours a twelfth of the circle apart are told apart.
    constexpr double coloured = 0.2;
    constexpr int hues = 30;
    if (chroma(ink) < coloured) {
        return false;
    }
    if (chroma(words) < coloured) {
        return true;
    }
    const int apart = std::abs(ink.hsvHue() - words.hsvHue());
    return std::min(apart, 360 - apart) >= hues;
}

} // namespace velmorin::ColorMath
