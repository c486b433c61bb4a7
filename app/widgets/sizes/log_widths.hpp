#pragma once
// How wide outside text stands in a log before an ellipsis, in pixels of the log's font, measured against
// the narrowest log. A name takes one line. What someone said among the client's words (a reason the
// server gave, a room's topic) may wrap over four, so that it reads whole while, however long it is, the
// app's words around it still show.

namespace velmorin::LogWidths {

inline constexpr double name = 240;
inline constexpr double said = 4 * name;

} // namespace velmorin::LogWidths
