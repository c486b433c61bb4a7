/*
 * Lets the member drag and zoom a picture under a square frame and reports the part chosen. The
 * crop square turns mouse and pinch events into totals since the gesture began and passes them to
 * the view, which adds them to the offset or zoom it held at the start. Slider and gestures alike
 * end in setZoom() or setOffset(), which keep the values in bounds and emit changed(). That signal
 * repaints the squares, and they draw from the view's one zoom and offset, so previews and crop
 * agree.
 */
#include "app/account/icon_crop_view.hpp"

#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"

#include <QGestureEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// A square that draws the view's picture, clipped to its corners, and passes on the gestures made
// on it when it is the crop square.
class PictureSquare : public QWidget {
public:
    PictureSquare(IconCropView& view, int side, double radius, bool interactive)
        : view_(view), radius_(radius), interactive_(interactive) {
        setFixedSize(side, side);
        if (interactive) {
            setToolTip(QStringLiteral("Drag to move it"));
            setCursor(Qt::OpenHandCursor);
            grabGesture(Qt::PinchGesture);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.setClipPath(clip);
        view_.paintPicture(painter, width());
        if (interactive_) {
            // The frame is drawn unclipped, and half a point inside the edge, so that its one-wide
            // line falls wholly within the widget.
            painter.setClipping(false);
            painter.setPen(QPen(QColor(255, 255, 255, 230), 1));
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (interactive_ && event->button() == Qt::LeftButton) {
            pressed_ = event->position();
            moving_ = false;
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressed_) {
            return;
        }
        // Measured from the press, not from the last event, as dragged() expects a total.
        const QPointF moved = event->position() - *pressed_;
        // A drag starts only past its threshold; a shorter one moves nothing.
        if (!moving_ && std::hypot(moved.x(), moved.y()) < IconCropView::dragThreshold) {
            return;
        }
        // Once set, the threshold no longer counts: 9 points of movement do nothing, 12 move the
        // picture by the full 12, and going back to 3 moves it to 3.
        moving_ = true;
        view_.dragged(moved);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // A press that never became a drag has nothing to end.
        if (moving_) {
            view_.dragEnded();
        }
        pressed_.reset();
        moving_ = false;
    }
    // A pinch can come in two forms, as native trackpad events or through Qt's gesture recognizer,
    // and both end in pinched(). Everything else must go on to QWidget::event(), which calls the
    // mouse and paint handlers above.
    bool event(QEvent* event) override {
        if (interactive_ && event->type() == QEvent::NativeGesture) {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                // Each event brings the change since the last one.
                magnification_ *= 1 + gesture->value();
                // The view wants the total, so the steps are multiplied up: two events of 0.1 give
                // 1.1 and then 1.21.
                view_.pinched(magnification_);
                return true;
            }
            if (gesture->gestureType() == Qt::EndNativeGesture) {
                // Back to 1, or the next pinch would start with this one's magnification.
                magnification_ = 1;
                view_.pinchEnded();
                return true;
            }
        }
        if (interactive_ && event->type() == QEvent::Gesture) {
            if (auto* pinch = static_cast<QPinchGesture*>(
                    static_cast<QGestureEvent*>(event)->gesture(Qt::PinchGesture))) {
                // This factor is already the total since the pinch began, so it isn't multiplied
                // up here.
                view_.pinched(pinch->totalScaleFactor());
                if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled) {
                    view_.pinchEnded();
                }
                return true;
            }
        }
        return QWidget::event(event);
    }

private:
    IconCropView& view_;
    double radius_;
    bool interactive_;
    std::optional<QPointF> pressed_;
    bool moving_ = false;
    double magnification_ = 1;
};

} // namespace

IconCropView::IconCropView(double side, QWidget* parent)
    : QWidget(parent), animated_(SheetLook::wrappingLabel("It stays animated.", TextRole::caption)),
      slider_(new QSlider(Qt::Horizontal)) {
    setObjectName("iconCropView");
    geometry_.side = side;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Choose the part to use"));
    TextStyles::give(*title, TextRole::headline);
    column->addWidget(title);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* square = new PictureSquare(*this, static_cast<int>(side), 0, true);
    square->setObjectName("cropSquare");
    row->addWidget(square, 0, Qt::AlignTop);
    auto* previews = new QWidget;
    FaceSizes::hold(*previews, {.fixedWidth = 90});
    auto* previewColumn = new QVBoxLayout(previews);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(6);
    auto* preview = new QLabel(QStringLiteral("Preview"));
    TextStyles::give(*preview, TextRole::caption);
    preview->setForegroundRole(QPalette::PlaceholderText);
    previewColumn->addWidget(preview);
    previewColumn->addWidget(new PictureSquare(*this, 64, 8, false));
    previewColumn->addWidget(new PictureSquare(*this, 24, 4, false));
    animated_->setForegroundRole(QPalette::PlaceholderText);
    animated_->setObjectName("staysAnimated");
    previewColumn->addWidget(animated_);
    previewColumn->addStretch(1);
    row->addWidget(previews, 0, Qt::AlignTop);
    column->addLayout(row);

    auto* zoomRow = new QWidget;
    zoomRow->setFixedWidth(static_cast<int>(side));
    auto* zoomLine = new QHBoxLayout(zoomRow);
    zoomLine->setContentsMargins(0, 0, 0, 0);
    auto* smaller = new QLabel;
    PaletteRules::symbol(*smaller, "minus.magnifyingglass", 14, QPalette::PlaceholderText);
    zoomLine->addWidget(smaller);
    slider_->setObjectName("zoom");
    slider_->setAccessibleName(QStringLiteral("Zoom"));
    // The range is 1000 to 6000. It is set before valueChanged is connected, because it lifts the
    // slider from 0 to 1000 and would otherwise call setZoom() before there is a picture.
    slider_->setRange(static_cast<int>(IconCropGeometry::minimumZoom * sliderScale),
                      static_cast<int>(IconCropGeometry::maximumZoom * sliderScale));
    zoomLine->addWidget(slider_, 1);
    auto* larger = new QLabel;
    PaletteRules::symbol(*larger, "plus.magnifyingglass", 14, QPalette::PlaceholderText);
    zoomLine->addWidget(larger);
    column->addWidget(zoomRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName("cropCancel");
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* use = new QPushButton(QStringLiteral("Use This"));
    use->setObjectName("cropUse");
    use->setDefault(true);
    use->setShortcut(QKeySequence(Qt::Key_Return));
    buttons->addWidget(cancel);
    buttons->addWidget(use);
    column->addLayout(buttons);

    connect(slider_, &QSlider::valueChanged, this,
            [this](int value) { setZoom(double(value) / sliderScale); });
    connect(cancel, &QPushButton::clicked, this, &IconCropView::cancelled);
    // The rectangle is worked out at the click, from the zoom and offset of that moment.
    connect(use, &QPushButton::clicked, this, [this] { emit used(crop()); });
    connect(this, &IconCropView::changed, this, [this] {
        for (QWidget* square : findChildren<PictureSquare*>()) {
            square->update();
        }
    });
    // A one-pixel picture gives the geometry sides above zero to divide by until the caller sets a
    // real one.
    setPicture(QImage(1, 1, QImage::Format_ARGB32), false);
}

void IconCropView::setPicture(const QImage& image, bool animated) {
    image_ = image;
    geometry_.picture = image.size();
    zoom_ = 1;
    offset_ = {};
    // A gesture still going on must not carry on from the old picture's offset or zoom.
    dragStart_.reset();
    pinchStart_.reset();
    animated_->setVisible(animated);
    // Blocked so that the slider doesn't call setZoom() and emit changed() a second time.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(sliderScale);
    emit changed();
}

// Takes any zoom and holds it between 1 and 6. Zooming out can shorten the offset, as the picture
// then reaches less far past the square; zooming in again doesn't bring the lost part back.
void IconCropView::setZoom(double zoom) {
    zoom_ = IconCropGeometry::clampedZoom(zoom);
    // The offset keeps its points and is only held in bounds, not scaled with the zoom.
    offset_ = geometry_.clamped(offset_, zoom_);
    // The slider holds whole thousandths, so without the block it would send back a rounded zoom:
    // a pinch to 1.2344 sets it to 1234, which would return as 1.234 and replace the finer value.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround(zoom_ * sliderScale)));
    emit changed();
}

void IconCropView::setOffset(QPointF offset) {
    offset_ = geometry_.clamped(offset, zoom_);
    emit changed();
}

QRectF IconCropView::crop() const {
    return geometry_.crop(zoom_, offset_);
}

void IconCropView::paintPicture(QPainter& painter, double d) const {
    painter.drawImage(geometry_.pictureFrame(d, zoom_, offset_), image_);
}

// The first call of a drag notes the offset, and later ones add the total to that note. From
// offset 10, totals of 12 and then 15 give 22 and 25; adding to the current offset would give 37.
// Since the total also counts movement past the limit, the pointer must come back that far before
// the picture follows.
void IconCropView::dragged(QPointF translation) {
    if (!dragStart_) {
        dragStart_ = offset_;
    }
    setOffset(*dragStart_ + translation);
}

void IconCropView::dragEnded() {
    dragStart_.reset();
}

// Works as dragged() does, but multiplies: from zoom 2, totals of 1.1 and 1.21 give 2.2 and 2.42.
// The starting zoom stays until pinchEnded(), even where setZoom() holds the result at a limit.
void IconCropView::pinched(double magnification) {
    if (!pinchStart_) {
        pinchStart_ = zoom_;
    }
    setZoom(*pinchStart_ * magnification);
}

void IconCropView::pinchEnded() {
    pinchStart_.reset();
}

} // namespace velmorin
