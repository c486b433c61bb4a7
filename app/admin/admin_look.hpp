#pragma once
// The small pieces the admin panes draw alike: plain-text labels in the caption size or the secondary
// colour, the status colours, and the pane's toolbar with its Refresh button.
#include <QColor>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

#include <QPalette>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace velmorin::AdminLook {

// The status capsules' red; text and symbols that warn take `destructive`, which reads light or dark.
inline const QColor red{0xd7, 0x2f, 0x2f};
inline const QColor green{0x2e, 0x8b, 0x3e};
inline const QColor orange{0xe0, 0x80, 0x10};

QColor destructive(const QPalette& palette);
// Keeps `role` of the widget's palette at `ink` of its palette, now and after every palette change
// (dark switched on while it is shown), where a colour set once would stay as it was. Its other
// roles are not the widget's own: they follow its parent.
void keepInk(QWidget& widget, QPalette::ColorRole role, QColor (*ink)(const QPalette&));
// A label in the destructive red of its palette.
void makeDestructive(QLabel& label);
// Plain text that wraps, long words too, never markup.
QLabel* text(const std::string& text);
QLabel* caption(const std::string& text);
void makeSecondary(QLabel& label);
void makeColored(QLabel& label, const QColor& color);
// A symbol drawn at the label's text size.
QLabel* symbol(std::string_view name, const QColor& color, int size = 12);
// The pane's column, its toolbar with the Refresh button first.
QVBoxLayout* paneColumn(QWidget& pane, std::function<void()> refresh);
// Where a pane says why its load failed.
QLabel* failure();

} // namespace velmorin::AdminLook
