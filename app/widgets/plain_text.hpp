#pragma once
// Text the member did not type — from the server, a package or another member — goes on screen through
// these, so that it shows exactly as it came: Qt guesses that a tooltip or an alert's text which merely
// looks like markup is markup, and opens links in it; here it never does.
#include <QString>

#include <string>

class QInputDialog;
class QLabel;
class QMessageBox;

namespace velmorin::PlainText {

// A tooltip that shows the text as it stands: text Qt would take for markup becomes escaped rich text
// that draws its own characters; any other text is left as it is.
QString tip(const QString& text);
QString tip(const std::string& text);
// A window title: Qt reads "[*]" in a title as the unsaved-changes marker.
QString title(const QString& text);
QString title(const std::string& text);
// A button's or menu item's text: Qt reads "&" as the mark of a keyboard mnemonic.
QString command(const QString& text);
QString command(const std::string& text);
// A label of plain text that opens no link.
void setText(QLabel& label, const QString& text);
void setText(QLabel& label, const std::string& text);
// An alert whose text and informative text are plain, with no link in them to follow. A long unbroken
// word in either wraps at the alert's usual width, neither widening the alert nor cut.
void setText(QMessageBox& box, const QString& text);
void setInformativeText(QMessageBox& box, const QString& text);
// The prompt of an input dialog, plain.
void setLabelText(QInputDialog& dialog, const QString& text);

} // namespace velmorin::PlainText
