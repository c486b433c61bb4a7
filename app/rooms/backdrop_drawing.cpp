/*
 * Paints a room's built-in backdrop by picking a drawing from the scene word and filling the given
 * space with it. The positions of stars, prompts and lines are computed apart from the painting,
 * from the size alone, so the same size gives the same picture at each repaint. Within a scene the
 * order of painting matters, as later shapes cover earlier ones.
 */
#include "app/rooms/backdrop_drawing.hpp"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>

namespace velmorin::BackdropDrawing {
namespace {

QColor rgb(double red, double green, double blue, double opacity = 1) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(opacity));
}

// The desktop's green and pink, as the other drawings of the project name them.
const QColor green(52, 199, 89);
const QColor pink(255, 45, 85);

// The gradient runs over the full height of the space, so a band painted afterwards hides its
// lower end instead of squeezing it.
void verticalGradient(QPainter& painter, QSizeF space, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(0, 0, 0, space.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(QRectF(QPointF(), space), gradient);
}

void bandAtBottom(QPainter& painter, QSizeF space, double height, const QColor& color) {
    painter.fillRect(QRectF(0, space.height() - height, space.width(), height), color);
}

} // namespace

Drawing drawingFor(std::string_view scene) {
    if (scene == "rooftop") {
        return Drawing::rooftop;
    }
    if (scene == "terminal") {
        return Drawing::terminal;
    }
    if (scene == "lounge") {
        return Drawing::lounge;
    }
    if (scene == "arcade") {
        return Drawing::arcade;
    }
    return Drawing::lobby;
}

// Unsigned arithmetic wraps at 64 bits, which the generator relies on. Shifting by 11 leaves 53
// bits, as many as a double holds exactly, so the largest result is 1 - 2^-53 and never rounds up
// to 1.
double StarSteps::next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
}

std::vector<QPointF> stars(QSizeF space) {
    StarSteps steps;
    std::vector<QPointF> corners;
    corners.reserve(starCount);
    for (int i = 0; i < starCount; ++i) {
        // The two draws are separate statements because the order in which function arguments are
        // evaluated is not fixed. Swapping them, or drawing once more per star, would move the
        // whole sky.
        const double u1 = steps.next();
        const double u2 = steps.next();
        // Stars keep to the upper 60% of the space: at a height of 500 their corners lie above
        // 300.
        corners.emplace_back(u1 * space.width(), u2 * space.height() * 0.6);
    }
    return corners;
}

// One column at x = 30 with a prompt every 16 points. A height of 48 gives centres at 8, 24 and
// 40; a height of 8 or less gives none.
std::vector<QPointF> prompts(QSizeF space) {
    std::vector<QPointF> centres;
    for (double y = 8; y < space.height(); y += 16) {
        centres.emplace_back(30, y);
    }
    return centres;
}

std::vector<QLineF> fanLines(QSizeF space) {
    const double width = space.width();
    const QPointF vanishing(0.5 * width, 0.45 * space.height());
    std::vector<QLineF> lines;
    // At a width of 400, x goes from 0 to 400 in 11 steps and the lower ends from -400 to 800, 120
    // apart. The middle line, at x = 200, falls straight down. The outer ones end beyond the
    // sides, and nothing here clips them.
    for (int i = 0; 40.0 * i <= width; ++i) {
        const double x = 40.0 * i;
        lines.emplace_back(vanishing, QPointF(3 * x - width, space.height()));
    }
    return lines;
}

void paint(QPainter& painter, std::string_view scene, QSizeF space) {
    // Pairs with the restore at the end, so the hint, pen, brush and font set for a scene do not
    // leak into the caller's painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (drawingFor(scene)) {
    case Drawing::rooftop:
        verticalGradient(painter, space, Qt::black, rgb(0.1, 0.1, 0.35));
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgb(1, 1, 1, 0.8));
        for (const QPointF& corner : stars(space)) {
            painter.drawEllipse(QRectF(corner, QSizeF(2, 2)));
        }
        // Painted after the stars so that it covers those behind it: at a height of 200, stars
        // reach down to 120 while the band begins at 110.
        bandAtBottom(painter, space, 90, rgb(0.2, 0.2, 0.2));
        break;
    case Drawing::terminal: {
        painter.fillRect(QRectF(QPointF(), space), Qt::black);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The scene measures in pixels, as every other size on it.
        mono.setPixelSize(11);
        painter.setFont(mono);
        QColor ink = green;
        ink.setAlphaF(0.18F);
        painter.setPen(ink);
        const QFontMetricsF metrics(mono);
        const QString prompt = QStringLiteral("> _");
        // The positions are centres, so half the prompt's width is taken off to find the left edge
        // of its box.
        const double half = metrics.horizontalAdvance(prompt) / 2;
        for (const QPointF& centre : prompts(space)) {
            painter.drawText(
                QRectF(centre.x() - half, centre.y() - metrics.height() / 2, 2 * half, metrics.height()),
                Qt::AlignCenter, prompt);
        }
        break;
    }
    case Drawing::lounge:
        verticalGradient(painter, space, rgb(0.4, 0.05, 0.3), rgb(0.1, 0, 0.2));
        break;
    case Drawing::arcade: {
        painter.fillRect(QRectF(QPointF(), space), rgb(0.05, 0, 0.15));
        QColor ink = pink;
        ink.setAlphaF(0.5F);
        painter.setPen(QPen(ink, 1));
        for (const QLineF& line : fanLines(space)) {
            painter.drawLine(line);
        }
        break;
    }
    case Drawing::lobby:
        verticalGradient(painter, space, rgb(0.55, 0.75, 0.95), rgb(0.85, 0.92, 1.0));
        bandAtBottom(painter, space, 110, rgb(0.55, 0.4, 0.3));
        break;
    }
    painter.restore();
}

} // namespace velmorin::BackdropDrawing
