/*
 * Keeps a label's pixmap in step with its palette through a helper object that is the label's
 * child and event filter, and so goes when the label goes. The first show creates the helper; a
 * later one finds it and hands it the new drawing function, so that filters don't pile up on the
 * label.
 */
#include "app/widgets/palette_picture.hpp"

#include <QEvent>
#include <QLabel>

#include <optional>

namespace velmorin::PalettePicture {
namespace {

class PaletteRedraw : public QObject {
public:
    PaletteRedraw(QLabel& label, Draw draw) : QObject(&label), label_(label), draw_(std::move(draw)) {
        label.installEventFilter(this);
        apply();
    }

    static PaletteRedraw* of(QLabel& label) {
        // The class has no Q_OBJECT, so findChild and qobject_cast can't single it out;
        // dynamic_cast can.
        for (QObject* child : label.children()) {
            if (auto* found = dynamic_cast<PaletteRedraw*>(child); found != nullptr) {
                return found;
            }
        }
        return nullptr;
    }

    void take(Draw draw) {
        draw_ = std::move(draw);
        // Without the reset, apply would see an unchanged palette and leave the old picture up.
        drawn_.reset();
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) {
            // The label has its new palette once the change has gone round every widget.
            QMetaObject::invokeMethod(this, [this] { apply(); }, Qt::QueuedConnection);
        }
        // The label still has to handle the event itself.
        return false;
    }

private:
    void apply() {
        const QPalette palette = label_.palette();
        // Drawing again for an unchanged ink would only send the label round another layout.
        if (drawn_ && palette == *drawn_) {
            return;
        }
        drawn_ = palette;
        label_.setPixmap(draw_(palette));
    }

    QLabel& label_;
    Draw draw_;
    std::optional<QPalette> drawn_;
};

} // namespace

void show(QLabel& label, Draw draw) {
    if (PaletteRedraw* existing = PaletteRedraw::of(label); existing != nullptr) {
        existing->take(std::move(draw));
        return;
    }
    new PaletteRedraw(label, std::move(draw));
}

} // namespace velmorin::PalettePicture
