#pragma once
// The one way a window gives a colour that is not a plain role of its palette: as a rule of the palette
// around it (a status colour that reads on this window, a tint over its ground, a symbol in the text
// colour). The rule is applied now and again on every change of look — light to dark, a colorway, a
// skin, the widget put into another window — before anything is painted, so nothing waits for it. A
// colour taken once keeps the look it was taken in, so nothing else in the windows fixes one.
#include <QColor>
#include <QPalette>
#include <QPixmap>

#include <functional>
#include <string_view>

class QAbstractItemView;
class QAbstractScrollArea;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QStyleOptionViewItem;
class QStandardItem;
class QTableWidgetItem;
class QTreeWidgetItem;
class QWidget;

namespace velmorin::PaletteRules {

// A colour made from the palette around the widget (its parent's, or the application's for a window).
using Rule = std::function<QColor(const QPalette& around)>;
// A picture drawn from the label's own palette.
using Draw = std::function<QPixmap(const QPalette& palette)>;

// The rules an item of a list or table can carry by name, since an item keeps no function; each is
// for text on the view's base (a delegate's secondary lines take `secondary` too).
enum class Ink : int { secondary = 1, destructive, green, orange, link };
QColor color(Ink ink, const QPalette& palette);
// The look's secondary ink, its placeholder role, as a rule for a text whose ink changes with its state
// (a counter that turns red); a text that is always secondary takes the role as its foreground role.
QColor secondary(const QPalette& around);

// The widget's text colour (window text, text and button text) by a rule; a later rule for the same
// roles replaces the earlier one. While the widget can't be used its words are the look's disabled
// words, as every control's are: a destructive or a link's ink is for a control that can be used.
void ink(QWidget& widget, Rule rule);
// One role of the widget's palette by a rule (a button's text, a link); the disabled group of a role of
// words as for `ink`, unless a rule gives that group itself.
void role(QWidget& widget, QPalette::ColorRole role, Rule rule);
// The same for one group of the role (a control that can't be used draws its disabled group).
void role(QWidget& widget, QPalette::ColorGroup group, QPalette::ColorRole role, Rule rule);
// The widget's ground (its window colour, filled behind it) by a rule.
void ground(QWidget& widget, Rule rule);
// A ground with rounded corners behind what the widget draws, in the colour the rule makes of the
// palette around it as it is painted; a colour with no alpha draws nothing.
void rounded(QWidget& widget, double radius, Rule rule);
// Whether a widget's palette holds the role of the group as its own, rather than taken from around it.
bool isOwn(const QPalette& palette, QPalette::ColorGroup group, QPalette::ColorRole role);
// The surroundings' window colour with `amount` (0 to 1) of a tint laid over it, made opaque.
QColor tinted(const QPalette& around, const QColor& tint, double amount);

// What `draw` makes, shown on the label; a later picture for the same label replaces this one.
void picture(QLabel& label, Draw draw);
// A symbol at a size in points, sharp at 2×, in the colour the rule makes of the label's palette.
void symbol(QLabel& label, std::string_view name, int size, Rule rule);
// The label that shows a symbol carries its name in this property, for whoever reads what it shows.
constexpr const char* symbolProperty = "paletteSymbol";
// The same in a role of the label's palette.
void symbol(QLabel& label, std::string_view name, int size, QPalette::ColorRole role);

// A list drawn faded while what it shows waits (the buddy list while the session reconnects): the ink of
// every widget in its viewport laid halfway over its ground, never fainter than it must read, taken
// again on every change of look; `false` gives the inks back. The view stays as it is (no picture of it
// is kept), so rows that scroll or move under a banner are drawn afresh, faded. What a delegate draws
// itself it fades with `inkIn`, and its pictures it draws at `fadedPictures`.
// `ground` is what the rows stand on, made of the view's palette (a skin's paper, or its base).
void fade(QAbstractScrollArea& view, bool faded, Rule ground);
// Whether the widget, or one it is in, is drawn faded.
bool isFaded(const QWidget* widget);
// `ink` as drawn on `ground` in the widget: faded there when the widget is, and reading at `minimum`
// on it in any case (a symbol's colour on a selection).
QColor inkIn(const QWidget* widget, const QColor& ink, const QColor& ground, double minimum);
// The opacity of the pictures in a faded widget (a buddy's avatar, an emoji); 1 elsewhere.
constexpr double fadedPictures = 0.5;
double pictureOpacityIn(const QWidget* widget);

// An item's text in a named ink of its view's palette, given again whenever the view's palette
// changes. An item takes it once it is in its view.
void mark(QListWidgetItem& item, Ink ink);
void mark(QTreeWidgetItem& item, int column, Ink ink);
void mark(QTableWidgetItem& item, Ink ink);
// For a view over a model of its own: items carrying `itemInkRole` (an `Ink` as an int) take that ink.
void follow(QAbstractItemView& view);
constexpr int itemInkRole = 0x100 + 0x7e1; // Qt::UserRole + a number no view of ours uses

// A row's text colours as a delegate draws them: on a selected row every text, the secondary one too,
// takes the highlight's text colour, since a faded ink does not read on the highlight.
struct RowInks {
    QColor text;
    QColor secondary;
};
RowInks rowInks(const QStyleOptionViewItem& option);
// The same for a list whose rows are widgets of their own (QListWidget::setItemWidget): a selected row's
// texts take the highlight's text colour, the others follow the list, light or dark. The list's selection
// is followed from the first call; call again after filling it with its signals blocked.
void inkSelectedRows(QListWidget& list);
// The same for one row whose widget was just set, at the cost of that row alone.
void inkSelectedRow(QListWidget& list, QListWidgetItem& item);

} // namespace velmorin::PaletteRules
