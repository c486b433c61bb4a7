#pragma once
// The one home of the windows' colour arithmetic: mixing two colours, their WCAG 2 contrast, an ink
// moved until it reads on a ground, the extreme (black or white) that reads best, a text faded
// toward its ground no further than it must read, and the secondary ink. Whatever the windows draw in a
// colour made of others goes through these, so every place agrees on what reads. The "#rrggbb" texts of
// messages are measured by the same luminance (`ReadableColor`), one layer down.
#include <QColor>

namespace velmorin::ColorMath {

// What text needs of its ground (4.5:1), and what large text, symbols, control edges and the keyboard
// focus need (3:1).
constexpr double textContrast = 4.5;
constexpr double edgeContrast = 3.0;

// `from` moved `share` (0 to 1) of the way to `to`, opaque.
QColor mix(const QColor& from, const QColor& to, double share);
// The WCAG 2 contrast of two opaque colours, 1 to 21.
double contrast(const QColor& one, const QColor& other);
// Black or white, whichever reads better on the ground.
QColor extremeFor(const QColor& ground);
// `color` where it reads at `minimum` on `ground`, else moved toward black or white, whichever the
// ground favours, until it does (black or white itself when nothing between does).
QColor readableOn(const QColor& color, const QColor& ground, double minimum = textContrast);
// `ground` moved toward `toward` (a text colour), from `from` of the way on, by the least step that
// stands out from `ground` at `minimum`: a line or an edge drawn in the ground's own hue.
QColor apartFrom(const QColor& ground, const QColor& toward, double minimum, double from = 0);
// Secondary and faded text: `ink` laid over `ground` at `strength` (0 to 1), made opaque, and never
// fainter than reading at `minimum` on it; an ink that reads at less than 4.5:1 is not faded at all.
QColor faded(const QColor& ink, const QColor& ground, double strength, double minimum = textContrast);
// How much of `ink` that faded text lays over `ground`, 0 to 1: the opacity to draw `ink` at where what
// lies under it may differ from `ground` in places (a skin's picture).
double fadedShare(const QColor& ink, const QColor& ground, double strength, double minimum = textContrast);

// How much of `ink` secondary text lays over `ground`, 0.7 or more: enough that a caption's thin
// strokes at 1×, and a ground lighter or darker than `ground` in places, still read at 4.5:1, and
// little enough that it stands apart from `ink` wherever the ink reads well enough to leave room.
double secondaryStrength(const QColor& ink, const QColor& ground);
// The secondary ink of a look, opaque: `ink` over the window at the secondary strength, brought to
// read at 4.5:1 on the fields' and lists' `base` too. Each look's palette carries it as its
// placeholder colour, the one secondary role every window draws secondary text in.
QColor secondary(const QColor& ink, const QColor& window, const QColor& base);
// Whether `ink` has a hue of its own beside `words`: a colour, not a grey (which reads as words, or as
// secondary words), and where the words are coloured themselves, another hue. What tells a link's ink
// from the text around it, where its underline is not all there is.
bool hueApart(const QColor& ink, const QColor& words);

} // namespace velmorin::ColorMath
