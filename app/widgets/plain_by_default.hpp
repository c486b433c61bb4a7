#pragma once
// Text on screen is plain unless a widget says otherwise. Qt guesses that a label's, a tooltip's or an
// alert's text which merely looks like markup is markup, and draws a heading, a picture or a link from
// what a server or another member sent; a new window would be safe only if its author remembered. Here
// every label is made plain as it is polished — tooltips and alerts draw their text in labels too — so
// that outside text shows as its own characters wherever it goes.
//
// The labels that draw the project's own markup, built from escaped parts, opt in by name:
//   - the sign-on form's links (the mode switch, "Forgot your password?", the house rules and privacy)
//   - the Server pane's "View the page"
//   - the reconnecting banner's "Sign Off"
//   - the live banner's headline
//   - the operators' window's closed notice
//   - the classic password shown once, its first eight characters marked
class QApplication;
class QLabel;

namespace velmorin::PlainByDefault {

// Once, as the application starts.
void install(QApplication& application);
// A label that draws the project's own markup; its text must be built from escaped parts.
void allowRichText(QLabel& label);
// Whether the label draws its text as markup.
bool drawsMarkup(const QLabel& label);

} // namespace velmorin::PlainByDefault
