#pragma once
// What every window's content is wrapped in: the colorway's tint, the skin's interface font and the
// window background (the skin's "window" surface, else the palette's paper, else the desktop's own).
// It follows the current look as it changes. A window with no frame (a sheet, an alert) wears the same
// through WindowDressing.
#include "app/appearance/theme.hpp"

#include <QWidget>

class QPainter;

#include <optional>

namespace velmorin {

// The pieces the frame applies, decided without a widget.
struct ColorwayDressing {
    std::optional<QColor> tint;
    std::optional<QFont> font;
    enum class Background { system, paper, skinSurface } background = Background::system;
    std::optional<QColor> paper;

    static ColorwayDressing of(const Theme& theme);
    // Puts the colorway's rules and the look's face on `widget`, for the look worn now; called again on
    // every change of look. Its text takes the skin's ink once, before: SkinDressing::textInk.
    static ColorwayDressing wear(QWidget& widget);
    // Fills `area` with the window's ground as `dressing` says: the skin's surface, else the palette's
    // window.
    static void paintGround(QPainter& painter, const QRectF& area, const QPalette& palette,
                            const ColorwayDressing& dressing);
};

class ColorwayFrame : public QWidget {
    Q_OBJECT

public:
    explicit ColorwayFrame(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    const ColorwayDressing& dressing() const { return dressing_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    QWidget* content_;
    ColorwayDressing dressing_;
};

} // namespace velmorin
