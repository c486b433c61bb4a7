#pragma once
// A line too long for its room ends after its last whole word that fits, followed by "…"; only a
// first word too long for the room on its own is cut inside.
#include <QString>

#include <functional>

class QFontMetrics;

namespace velmorin::WordElision {

// `advance` measures a text as it would be drawn.
QString elided(const QString& text, int width, const std::function<int(const QString&)>& advance);
QString elided(const QString& text, int width, const QFontMetrics& metrics);

} // namespace velmorin::WordElision
