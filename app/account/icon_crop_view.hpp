#pragma once
// Choosing the square part of a picture for a buddy icon: the picture fills a square frame, the member
// drags and zooms it, two previews show it at icon sizes, and "Use This" hands back the rectangle in
// the picture's pixels. The view crops nothing and talks to no server; its caller does both.
#include "app/account/icon_crop_geometry.hpp"

#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;
class QSlider;

namespace velmorin {

class IconCropView : public QWidget {
    Q_OBJECT

public:
    static constexpr double dragThreshold = 10;
    // The slider counts thousandths of the zoom.
    static constexpr int sliderScale = 1000;

    explicit IconCropView(double side = 240, QWidget* parent = nullptr);

    // A new picture, upright, starting afresh at zoom 1 in the middle.
    void setPicture(const QImage& image, bool animated);

    double zoom() const { return zoom_; }
    QPointF offset() const { return offset_; }
    void setZoom(double zoom);
    void setOffset(QPointF offset);
    QRectF crop() const;
    // The picture as a square of side d shows it.
    void paintPicture(QPainter& painter, double d) const;

    // Gestures on the crop square: the total movement or magnification since they began.
    void dragged(QPointF translation);
    void dragEnded();
    void pinched(double magnification);
    void pinchEnded();

signals:
    void used(const QRectF& crop);
    void cancelled();
    void changed();

private:
    IconCropGeometry geometry_;
    QImage image_;
    QLabel* animated_;
    QSlider* slider_;
    double zoom_ = 1;
    QPointF offset_;
    std::optional<QPointF> dragStart_;
    std::optional<double> pinchStart_;
};

} // namespace velmorin
