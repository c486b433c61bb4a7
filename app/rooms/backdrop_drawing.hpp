#pragma once
// The built-in backdrops' arithmetic: which drawing a scene word picks (compared exactly; every other
// word draws the lobby), the rooftop's stars from a fixed seed, the terminal's prompts and the arcade's
// fan of lines. All in points of a W × H space.
#include <QLineF>
#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <string_view>
#include <vector>

class QPainter;

namespace velmorin::BackdropDrawing {

enum class Drawing { rooftop, terminal, lounge, arcade, lobby };
Drawing drawingFor(std::string_view scene);

// The 64-bit generator the stars come from: Knuth's MMIX constants, wrapping.
class StarSteps {
public:
    explicit StarSteps(uint64_t seed = 7) : state_(seed) {}
    // The next value in [0, 1): the state's top 53 bits.
    double next();

private:
    uint64_t state_;
};

inline constexpr int starCount = 80;
// The stars' top-left corners.
std::vector<QPointF> stars(QSizeF space);
// The prompts' centres.
std::vector<QPointF> prompts(QSizeF space);
std::vector<QLineF> fanLines(QSizeF space);

void paint(QPainter& painter, std::string_view scene, QSizeF space);

} // namespace velmorin::BackdropDrawing
