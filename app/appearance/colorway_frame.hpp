#pragma once
// What every window's content is wrapped in: the colorway's tint, the skin's interface font and the
// window background (the skin's "window" surface, else the palette's paper, else the desktop's own).
// It follows the current look as it changes.
#include "app/appearance/theme.hpp"

#include <QWidget>

#include <optional>

namespace velmorin {

// The pieces the frame applies, decided without a widget.
struct ColorwayDressing {
    std::optional<QColor> tint;
    std::optional<QFont> font;
    enum class Background { system, paper, skinSurface } background = Background::system;
    std::optional<QColor> paper;

    static ColorwayDressing of(const Theme& theme);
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
