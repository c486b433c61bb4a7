#pragma once
// Text the member did not type — from the server, a package or another member — in the few places where
// Qt reads more than markup into it: a title's "[*]", a command's "&", and an alert's long word, which
// would widen the alert. Labels, tooltips and alerts are plain already (plain_by_default.hpp). Each
// shows its text through OutsideText (outside_text.hpp): titles and commands as one line, alerts as
// paragraphs.
#include "app/widgets/text/outside_text.hpp"

#include <QString>

#include <string>

class QMessageBox;

namespace velmorin::PlainText {

// A title or a menu item takes no more characters than this: a 10,000-character name would make a
// menu as wide as the screen and cut it there. A longer text keeps its beginning and its end, where the
// app's own words stand, around an ellipsis.
inline constexpr int mostTitleCharacters = 120;
inline constexpr int mostCommandCharacters = 64;
// Outside text shown on one line (OutsideText::line) in at most `most` characters.
QString line(const QString& text, int most);
QString line(const OutsideWords& text, int most);

// A window title: Qt reads "[*]" in a title as the unsaved-changes marker.
QString title(const QString& text);
QString title(const OutsideWords& text);
// A title of the app's words around outside text ("%1 — Chat"): each outside piece is cut on its own,
// from its middle, so that the words stay whole and in order and the title holds one ellipsis a name.
// The outside pieces share the room the words leave, a short name keeping all it needs.
QString title(const Sentence& sentence);
// A button's or menu item's text: Qt reads "&" as the mark of a keyboard mnemonic.
QString command(const QString& text);
QString command(const OutsideWords& text);
// The same for the app's words around outside text ("Report %1…"), each outside piece cut on its own
// as a title's are.
QString command(const Sentence& sentence);
// An alert whose text and informative text are plain, with no link in them to follow. A long unbroken
// word in either wraps at the alert's usual width, neither widening the alert nor cut; a long text ends
// in an ellipsis after a paragraph's length. A sentence naming someone (a warning) takes the shape of a
// line, its name's line breaks shown as spaces.
void setText(QMessageBox& box, const QString& text, OutsideText::Shape shape = OutsideText::Shape::paragraph);
void setInformativeText(QMessageBox& box, const QString& text);
// The same for a sentence of the app's words around outside text: each outside piece is cut on its own,
// so that however long or turned a name, the words read whole and in order; a copy gives it as sent.
void setText(QMessageBox& box, const Sentence& sentence);
void setInformativeText(QMessageBox& box, const Sentence& sentence);
// An alert's words laid out again in the face it has now (a skin's, or the desktop's again): which of
// them wrap, and, when it is shown, its size, as an alert made in that face has them.
void layOutAgain(QMessageBox& box);
// What an alert was given to show, as it was sent: Qt's own label holds only what it draws, or nothing
// when a word too long to wrap moved the text to a wrapping label beside it.
QString sentText(const QMessageBox& box);
QString sentInformativeText(const QMessageBox& box);

} // namespace velmorin::PlainText
