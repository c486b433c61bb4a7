#pragma once
// A list whose rows are as wide as its viewport and as tall as their texts need at that width. It never
// scrolls sideways, and its rows are measured again whenever the viewport's width changes: a vertical
// scroll bar that a larger face's taller rows bring (or take away again), a window made narrower. A list
// view measures its rows again by itself only when its own height changes, so rows measured before the
// scroll bar came would stay wider than the room left beside it.
class QListView;
class QStyleOptionViewItem;

namespace velmorin::SpanningRows {

// The list's rows from now on span its viewport.
void follow(QListView& view);
// The width a delegate measures a row at: its list's viewport, or the option's rect outside a list.
int width(const QStyleOptionViewItem& option, int fallback);

} // namespace velmorin::SpanningRows
