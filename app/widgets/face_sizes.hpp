#pragma once
// Sizes a widget is held to, given in pixels as drawn in the standard face and grown or shrunk with the
// face the widget wears: a sheet's fixed width, a field's least and most height. Given again on every
// change of its face, so that a skin's larger face finds the room its words need (a picker's choice, a
// field's few lines) and the look's own face finds the sizes it was drawn for, to the pixel.
#include <optional>

class QWidget;

namespace velmorin::FaceSizes {

struct Standard {
    std::optional<int> fixedWidth;
    std::optional<int> minimumWidth;
    std::optional<int> minimumHeight;
    std::optional<int> maximumHeight;
};

// Holds `widget` to `sizes` from now on; a later call replaces them.
void hold(QWidget& widget, Standard sizes);
// A width of the standard face in the face `widget` wears now.
int width(const QWidget& widget, int standard);
// A height of the standard face in the face `widget` wears now.
int height(const QWidget& widget, int standard);

} // namespace velmorin::FaceSizes
