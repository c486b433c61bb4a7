#pragma once
// A member's icon: the uploaded picture when the member has one, fitted into the bounds of their
// avatar emoji and centred in a rounded square; the emoji itself while the picture loads, when it can't
// be loaded, and (unframed) when there is no picture address at all. The widget shows one icon; a list
// delegate paints many through one AvatarIconPainter.
#include "clientkit/pictures/remote_images.hpp"

#include <QFont>
#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <string>

class QPainter;

namespace velmorin {

class PictureRequests;

// What an icon shows: the emoji and icon address as member records carry them, at a size and in a
// font of the caller's choosing.
struct Avatar {
    std::string emoji;
    std::optional<std::string> icon;
    // Edge of the square the picture is shown in, in device-independent pixels.
    double size = 32;
    QFont font;

    bool operator==(const Avatar&) const = default;
};

// Where an icon's parts go, decided without drawing.
struct AvatarIconLayout {
    // The icon address, when the record's text is one; absent or empty draws the bare emoji.
    std::optional<QUrl> address;
    // The whole icon: size × size when there is an address, else the emoji's own bounds.
    QSizeF extent;
    // The emoji as set in the font, centred in the extent; the picture is fitted into these bounds.
    QRectF emojiBounds;
    // Corner radius of the square's clip (0 unframed).
    double cornerRadius = 0;

    static AvatarIconLayout of(const Avatar& avatar);
};

// Paints icons for one view (a widget, or a list's viewport): loads each address once and repaints
// the view when a picture arrives or an animated one moves on. The caller owns it and keeps it no
// longer than the view.
class AvatarIconPainter : public QObject {
    Q_OBJECT

public:
    explicit AvatarIconPainter(QWidget& view, RemoteImages& cache = RemoteImages::shared());

    // Paints the icon centred in `area`, clipped to its rounded square when it has an address.
    void paint(QPainter& painter, const QRectF& area, const Avatar& avatar);
    // True when the icon's picture is cached and so drawn instead of the emoji.
    bool showsPicture(const Avatar& avatar);
    // Tries addresses that failed before again.
    void forgetFailures();

private:
    QWidget& view_;
    PictureRequests* requests_;
};

class AvatarIcon : public QWidget {
    Q_OBJECT

public:
    explicit AvatarIcon(Avatar avatar, QWidget* parent = nullptr,
                        RemoteImages& cache = RemoteImages::shared());

    // The same avatar again changes nothing: no measuring, no new layout, no repaint.
    void setAvatar(Avatar avatar);
    const Avatar& avatar() const { return avatar_; }
    bool showsPicture() { return painter_.showsPicture(avatar_); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Avatar avatar_;
    // Measured once per avatar: the emoji's bounds cost a font lookup of every character.
    AvatarIconLayout layout_;
    AvatarIconPainter painter_;
};

} // namespace velmorin
