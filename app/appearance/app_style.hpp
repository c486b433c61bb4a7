#pragma once
// The application's style: Fusion, with the edge of every control that takes input (a field, a box, a
// button, a list, a picker, a spin box) standing out from the window at 3:1 in every look, the keyboard's
// place ringed on whatever widget has it, and every text field at least as wide as its placeholder in
// its face. The ring is the one way the keyboard's place is drawn: the style draws it over every
// focused widget as it paints, so a widget that paints itself draws no focus of its own.
#include <QColor>
#include <QPalette>

#include <utility>

class QPainter;
class QPushButton;
class QRectF;
class QStyle;
class QToolButton;
class QWidget;

namespace velmorin {

struct AppStyle {
    // A new style object for QApplication::setStyle.
    static QStyle* create();
    // The edge of a control that takes input on this palette's window: the window's colour moved toward
    // its text until it stands out from the window at 3:1.
    static QColor edge(const QPalette& palette);
    // The one palette kept for this palette's colours. Fusion keeps what it draws in the pixmap cache
    // under a key that holds the palette's cache key, and the cache lets go of a picture past its
    // limit but never of a key it was given: a palette made afresh for each paint (or for each of a
    // flood of banners) would add a key a paint for as long as the app runs. Drawn with this one,
    // palettes alike share their keys; the colour group drawn in stays the palette's own.
    static QPalette settled(const QPalette& palette);
    // The keyboard's ring, `focusRingWidth` wide just inside `area`: the highlight, moved toward the
    // window's text until it stands out at 3:1 from the window, the fields, the buttons and the edges
    // it goes round; a line of the extreme apart from it runs inside it.
    static void drawFocusRing(QPainter& painter, const QRectF& area, const QPalette& palette);
    static QColor focusInk(const QPalette& palette);
    // The lightest and the darkest colour of a push button's face as the style paints it in the
    // palette's `group`: Fusion lightens the palette's button colour into a gradient, so words that
    // must read on a face are measured on these, not on that colour.
    static std::pair<QColor, QColor> buttonFace(const QPalette& palette, QPalette::ColorGroup group);
    // The words of a control that can't be used still say what it is: `ink` faded `strength` of the way
    // (1 keeps it whole) no further than reading at `disabledContrast` on the `face` role of the
    // palette's disabled group as the style paints it (every shade of a button's face), opaque. The
    // margin over 3:1 is for the smoothing of thin strokes.
    static constexpr double disabledContrast = 3.0 * 1.2;
    static QColor disabledWords(const QColor& ink, const QPalette& palette, QPalette::ColorRole face,
                                double strength = 1);
    // The widget whose outline the ring runs round while `focused` has the keys: the widget itself, or
    // the holder that draws the outline of a frameless field it hands the keys to.
    static const QWidget& ringedOn(const QWidget& focused);
    static constexpr double focusRingWidth = 2;
    static constexpr double focusRadius = 4;
    // A tool button whose menu is its second use (held, or the only use of a "…" button) shows no
    // arrow for it. The style leaves it out, since a style sheet on the button would draw it in
    // place of the style and its symbol would no longer take the ink of its surface.
    static void withoutMenuArrow(QToolButton& button);
    // A tool button drawn as a line of text and its symbol, with no face or margins in any state (the
    // buddy list header's status line). The style draws it, since a style sheet's box would draw the
    // symbol in the application's ink rather than the button's.
    static void bare(QToolButton& button);
    // A push button among a list of choices: its title at its start and its symbol at its far end. The
    // style places them, since a style sheet on the button would keep the palette it was polished with,
    // and its face would not follow a change of look or the skin's surface under it.
    static void titleAtStart(QPushButton& button);
    // A push button at the small control size: its title in the callout's face (a skin's own), and the
    // button only as wide as the title and its insets, so a row of small buttons fits a narrow list.
    static void smallControlSize(QPushButton& button);
};

} // namespace velmorin
