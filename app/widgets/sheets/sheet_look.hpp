#pragma once
// What the sheets of several areas share: a fixed-width column with its title, labels of plain text
// that wrap (long unbroken names included), red ink, and the error line.
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/own_words.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include <QDialog>
#include <QLabel>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmorin::SheetLook {

// Secondary text is drawn in the look's secondary role, `QPalette::PlaceholderText` (its label's
// foreground role), which every look sets to read on its window and its fields; never by disabling a
// label (a disabled label draws the faint colour of a control that can't be used).
// A wrapping label of the app's own words: markup in them is shown as typed.
QLabel* wrappingLabel(OwnWords words, const QFont& font, QWidget* parent = nullptr);
QLabel* wrappingLabel(const ComposedWords& words, const QFont& font, QWidget* parent = nullptr);
// The same in the font of a text role.
QLabel* wrappingLabel(OwnWords words, TextRole role = TextRole::body, QWidget* parent = nullptr);
QLabel* wrappingLabel(const ComposedWords& words, TextRole role = TextRole::body, QWidget* parent = nullptr);
// A wrapping label of outside text in its shape (a name on a line, a message as a paragraph), cut to
// that shape's bounds with an ellipsis: a 10,000-character name takes a few lines, not the sheet, and
// costs a few lines' layout. A copy of it gives the whole text as sent.
QLabel* outsideLabel(const QString& sent, OutsideText::Shape shape, const QFont& font,
                     QWidget* parent = nullptr);
QLabel* outsideLabel(const QString& sent, OutsideText::Shape shape, TextRole role = TextRole::body,
                     QWidget* parent = nullptr);
// The same for a record's text.
QLabel* outsideLabel(const OutsideWords& sent, OutsideText::Shape shape, const QFont& font,
                     QWidget* parent = nullptr);
QLabel* outsideLabel(const OutsideWords& sent, OutsideText::Shape shape, TextRole role = TextRole::body,
                     QWidget* parent = nullptr);
// A wrapping label of the app's words with outside text among them, each outside piece cut on its own
// (Sentence), so that the words show whatever the names. A copy gives it as sent.
QLabel* sentenceLabel(const Sentence& sentence, const QFont& font, QWidget* parent = nullptr);
QLabel* sentenceLabel(const Sentence& sentence, TextRole role = TextRole::body, QWidget* parent = nullptr);
// What an outsideLabel of the shape shows at most.
OutsideText::Bounds outsideBounds(OutsideText::Shape shape);
// A sheet's title: the app's own words, or a sentence of them with outside text among them, given
// whole. The sheet cuts each outside piece once, on its own, in its heading and in its window title, so
// that a long name shows one ellipsis and the words stay whole.
class SheetTitle {
public:
    consteval SheetTitle(const char* own) : own_(own) {}              // NOLINT(google-explicit-constructor)
    consteval SheetTitle(std::string_view own) : own_(own) {}         // NOLINT(google-explicit-constructor)
    SheetTitle(Sentence sentence) : sentence_(std::move(sentence)) {} // NOLINT(google-explicit-constructor)
    Sentence sentence() const;

private:
    std::string_view own_;
    // Empty for the app's own words, so that a title of them is still made when the program is built.
    std::optional<Sentence> sentence_;
};
struct SheetFrame {
    const char* objectName;
    SheetTitle title;
    int width;
    int spacing;
    TextRole titleRole;
    // Made of the role's font on every change of look (a larger size), when given.
    std::function<void(QFont&)> titleAdjust = {};
};
// A sheet's fixed width, its column with a 20-point margin all round, and its title as the first line.
QVBoxLayout* sheetColumn(QDialog& sheet, const SheetFrame& frame);
// Gives a sheet made by sheetColumn another title.
void retitle(QDialog& sheet, const SheetTitle& title);
// Takes every item out of a layout; the widgets go later, not now, since the change that empties the
// layout may come from one of them.
void clear(QLayout& layout);

// A refusal in red caption type, hidden while it has no text.
QLabel* errorLine(QWidget* parent = nullptr);
void showError(QLabel& line, const std::optional<Sentence>& error);
void showError(QLabel& line, std::nullopt_t);
// A refusal of what the sheet sent, in its error line; the keys go back to the field to put right (a
// wrong password), its text selected, unless the member is typing in a field of the sheet: the action
// the member pressed was disabled while it worked, and its keys went on to the next control.
void showRefusal(QLabel& line, const std::optional<Sentence>& refusal, QLineEdit& field);
// A password field that input methods neither learn nor predict.
QLineEdit* secureField(const QString& placeholder, const char* objectName);
// A button in the red of destructive actions, never the default.
QPushButton* destructiveButton(const QString& text, const char* objectName, QWidget* parent = nullptr);
// A request's completion for a sheet that closes once the request is done: a refusal shows in the
// error line and the sheet stays; nothing happens once the sheet is gone.
std::function<void(const std::optional<Sentence>& refusal)> closeOrShowRefusal(QDialog& sheet,
                                                                               QLabel& errorLine);
// A row pushed to the trailing edge: "Cancel" (Escape) and the action. The sheet makes the action its
// default button (Return) once it holds the row, unless it is destructive: a button made default
// before it is in its dialog is not the dialog's default.
enum class ActionRole { normal, destructive };
struct ButtonRow {
    QHBoxLayout* row;
    QPushButton* cancel;
    QPushButton* action;
    // Beside the buttons, why the action is grey (GreyReason::apply); hidden while it isn't.
    QLabel* notYet;
};
ButtonRow buttonRow(QDialog& sheet, const QString& action, const char* actionName,
                    ActionRole role = ActionRole::normal);
// A row pushed to the trailing edge with "Done", which closes the sheet; the caller makes it default.
QPushButton* addDoneRow(QDialog& sheet, QVBoxLayout& column);

} // namespace velmorin::SheetLook
