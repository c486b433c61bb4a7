/*
 * Converts sizes stated for the standard body font into sizes for a widget's own font, and keeps
 * them right when that font changes. hold() hands the sizes to the widget's SizeKeeper, which
 * applies them at once and again at each FontChange. It starts from the standard numbers every
 * time, so rounding never builds up.
 */
#include "app/widgets/face_sizes.hpp"

#include "app/widgets/kept_child.hpp"
#include "app/widgets/text_styles.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QWidget>

#include <cmath>

namespace velmorin::FaceSizes {
namespace {

// Widths follow the letters' width, heights the lines' spacing: a face may be wider or taller than the
// standard one by more than its size says.
int scaled(int standard, double now, double drawnFor) {
    // A standard 100 with letters 9 wide now against 7.5 gives 120. A measure of zero leaves the
    // number as it stands instead of dividing by it.
    return drawnFor > 0 ? static_cast<int>(std::lround(standard * now / drawnFor)) : standard;
}

class SizeKeeper : public QObject {
public:
    static SizeKeeper& of(QWidget& widget) {
        return keptChild<SizeKeeper>(widget, [&widget] { return new SizeKeeper(widget); });
    }

    void set(Standard sizes) {
        // Replaces the whole set, but apply() touches only the sizes present: a limit set earlier
        // stays on the widget when a later set omits it.
        sizes_ = sizes;
        apply();
    }

private:
    explicit SizeKeeper(QWidget& widget) : QObject(&widget), widget_(widget) { widget.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::FontChange) {
            apply();
        }
        // Passed on, so the widget still handles its own font change.
        return QObject::eventFilter(watched, event);
    }

    void apply() {
        if (sizes_.fixedWidth) {
            widget_.setFixedWidth(width(widget_, *sizes_.fixedWidth));
        }
        if (sizes_.minimumWidth) {
            widget_.setMinimumWidth(width(widget_, *sizes_.minimumWidth));
        }
        if (sizes_.minimumHeight) {
            widget_.setMinimumHeight(height(widget_, *sizes_.minimumHeight));
        }
        if (sizes_.maximumHeight) {
            widget_.setMaximumHeight(height(widget_, *sizes_.maximumHeight));
        }
    }

    QWidget& widget_;
    Standard sizes_;
};

} // namespace

void hold(QWidget& widget, Standard sizes) { SizeKeeper::of(widget).set(sizes); }

int width(const QWidget& widget, int standard) {
    return scaled(standard, QFontMetricsF(widget.font()).averageCharWidth(),
                  QFontMetricsF(TextStyles::standard(TextRole::body)).averageCharWidth());
}

int height(const QWidget& widget, int standard) {
    return scaled(standard, QFontMetricsF(widget.font()).lineSpacing(), QFontMetricsF(TextStyles::standard(TextRole::body)).lineSpacing());
}

} // namespace velmorin::FaceSizes
