#pragma once
// The small pieces the admin panes draw alike: plain-text labels in the caption size or the secondary
// colour, the status colours, and the pane's toolbar with its Refresh button.
#include <QColor>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace velmorin::AdminLook {

inline const QColor red{0xd7, 0x2f, 0x2f};
inline const QColor green{0x2e, 0x8b, 0x3e};
inline const QColor orange{0xe0, 0x80, 0x10};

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
