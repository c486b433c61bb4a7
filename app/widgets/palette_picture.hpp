#pragma once
// A picture a label shows that is drawn from the label's palette (a symbol in a status colour, a letter
// in the text colour): drawn now, and drawn again whenever the label's palette changes, so that it
// follows a switch between light and dark while it is shown.
#include <QPalette>
#include <QPixmap>

#include <functional>

class QLabel;

namespace velmorin::PalettePicture {

using Draw = std::function<QPixmap(const QPalette& palette)>;

// Shows what `draw` makes on `label`; a later picture for the same label replaces this one.
void show(QLabel& label, Draw draw);

} // namespace velmorin::PalettePicture
