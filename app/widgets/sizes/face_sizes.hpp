#pragma once
// Sizes a widget is held to, given in pixels as drawn in the standard face and grown or shrunk with the
// look's face (a skin's body face), whatever face the widget has of its own (a sheet's headline, a
// field's large emoji): a sheet's fixed width, a field's least and most height. Given again on every
// change of its face and of look, so that a skin's larger face finds the room its words need (a picker's
// choice, a field's few lines) and the look's own face finds the sizes it was drawn for, to the pixel.
#include <optional>

class QWidget;

namespace velmorin::FaceSizes {

struct Standard {
    std::optional<int> fixedWidth;
    std::optional<int> minimumWidth;
    std::optional<int> maximumWidth;
    std::optional<int> minimumHeight;
    std::optional<int> maximumHeight;
};

// Holds `widget` to `sizes` from now on; a later call replaces them.
void hold(QWidget& widget, Standard sizes);
// A column of a window the member sizes (a list beside its detail): its least width stays the standard
// face's in every face. A least width that grew with the face would widen the window under the member at
// a change of look, and a window switched back would keep that width; a larger face wraps the column's
// words instead.
void windowColumn(QWidget& column, int leastWidth);
// A width of the standard face in the look `widget` wears now.
int width(const QWidget& widget, int standard);
// A height of the standard face in the look `widget` wears now.
int height(const QWidget& widget, int standard);

} // namespace velmorin::FaceSizes
