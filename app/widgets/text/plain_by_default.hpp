#pragma once
// Text on screen is plain unless a widget says otherwise. Qt guesses that a label's, a tooltip's or an
// alert's text which merely looks like markup is markup, and draws a heading, a picture or a link from
// what a server or another member sent; a new window would be safe only if its author remembered. Here
// every label is made plain as it is polished — tooltips and alerts draw their text in labels too — so
// that outside text shows as its own characters wherever it goes.
//
// A label's, a button's or a placeholder's text is shown as the window gives it: outside text comes in its
// shape through the text calls (text.hpp, setOutsideText and the others here), which put its shown form in
// the widget and keep what was sent for a copy, and the app's own words need nothing. Nothing here
// rewrites a widget's text later, so `label.text()` is what the window set; the window tests fail a plain
// label, button or placeholder painted with text that isn't in its shown form. The title the window
// manager draws and each item of a view that draws its items as Qt does are shown through OutsideText
// (outside_text.hpp), the title reading in the direction text_direction.hpp decides, while the window's
// own `windowTitle()` stays what it set. A choice box
// grows for a long item only so far, whenever the item comes, and draws its current item cut with an
// ellipsis.
//
// The labels that draw the project's own markup, built from escaped parts, opt in by name:
//   - the sign-on form's links (the mode switch, "Forgot your password?", the house rules and privacy)
//   - the Server pane's "View the page"
//   - the reconnecting banner's "Sign Off"
//   - the live banner's headline
//   - the operators' window's closed notice
//   - the classic password shown once, its first eight characters marked
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/text_direction.hpp"

#include <QString>

class QApplication;
class QLabel;
class QPoint;
class QWidget;

namespace velmorin::PlainByDefault {

// Once, as the application starts.
void install(QApplication& application);
// A label that draws the project's own markup; its text must be built from escaped parts.
void allowRichText(QLabel& label);
// Shows a tooltip beside the pointer, cut to a tooltip's few lines (OutsideText::tipBounds): the one way
// a tooltip is shown. A widget's own tooltip and an item's ToolTipRole come here by themselves; a
// widget that shows tooltips of its own for its parts calls it (tests/raw_tooltips.cmake).
void showTip(const QPoint& globalPos, const QString& text, QWidget* widget, int msecDisplayTime = -1);
// What a tooltip of this text shows: cut, its long lines broken.
QString shownTip(const QString& text);
// Puts outside text in a label in the shape it takes there; a copy of the label gives the text as sent.
// A label's paragraphs read in the interface's direction (text_direction.hpp), but for what a member
// wrote standing on its own (a profile's words): each of its paragraphs reads in its own.
void setOutsideText(QLabel& label, const QString& sent, OutsideText::Shape shape,
                    TextDirection::Words words = TextDirection::Words::app);
// The same within bounds (OutsideText::cutParts): a long text ends in an ellipsis, and a copy of the
// label still gives the whole text as sent.
void setCutText(QLabel& label, const QString& sent, OutsideText::Shape shape, OutsideText::Bounds bounds,
                TextDirection::Words words = TextDirection::Words::app);
// The same for a record's text.
void setOutsideText(QLabel& label, const OutsideWords& sent, OutsideText::Shape shape,
                    TextDirection::Words words = TextDirection::Words::app);
void setCutText(QLabel& label, const OutsideWords& sent, OutsideText::Shape shape, OutsideText::Bounds bounds,
                TextDirection::Words words = TextDirection::Words::app);
// Puts a text already in its shown form (OutsideText::line, a sentence fitted to a width) in a label, its
// paragraphs in the interface's direction; a copy gives it without the direction marks.
void setShownText(QLabel& label, const QString& shown);
// Puts the app's words with outside text among them in a label, on one line (OutsideText::mixedLine);
// a copy gives the outside pieces as sent.
void setMixedText(QLabel& label, const Sentence& sentence);
// The text a window put in the label, before it was shown through OutsideText: what a copy gives.
struct SentText {
    QString text;
    // How the label's text stands for it, piece by piece; none when it shows as it was sent.
    std::vector<OutsideText::Part> parts;

    // What positions [from, to) of the label's text stand for.
    QString slice(int from, int to) const;
};
SentText sentText(const QLabel& label);
// Whose words a label's paragraphs are, for the direction they read in.
TextDirection::Words wordsOf(const QLabel& label);
// Whether the label draws its text as markup.
bool drawsMarkup(const QLabel& label);

} // namespace velmorin::PlainByDefault
