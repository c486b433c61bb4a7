#pragma once
// The application's style: Fusion, with the outlines of check boxes and radio buttons drawn so that
// they read on the palette in use, light or dark, and every text field at least as wide as its
// placeholder in its face.
class QPushButton;
class QStyle;
class QToolButton;

namespace velmorin {

struct AppStyle {
    // A new style object for QApplication::setStyle.
    static QStyle* create();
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
