#include "app/widgets/sizes/face_sizes.hpp"

#include "app/appearance/look.hpp"
#include "app/widgets/helpers/kept_child.hpp"
#include "app/widgets/sizes/text_styles.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QWidget>

#include <cmath>

namespace velmorin::FaceSizes {
namespace {

// Widths follow the letters' width, heights the lines' spacing: a face may be wider or taller than the
// standard one by more than its size says.
int scaled(int standard, double now, double drawnFor) {
    return drawnFor > 0 ? static_cast<int>(std::lround(standard * now / drawnFor)) : standard;
}

class SizeKeeper : public QObject {
public:
    static SizeKeeper& of(QWidget& widget) {
        return keptChild<SizeKeeper>(widget, [&widget] { return new SizeKeeper(widget); });
    }

    void set(Standard sizes) {
        sizes_ = sizes;
        apply();
    }

private:
    explicit SizeKeeper(QWidget& widget) : QObject(&widget), widget_(widget) {
        widget.installEventFilter(this);
        // A part whose face is set by hand hears of no new face: the look's change is heard too.
        connect(&LookSource::shared(), &LookSource::changed, this, &SizeKeeper::apply);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::FontChange) {
            apply();
        }
        return QObject::eventFilter(watched, event);
    }

    void apply() {
        if (sizes_.fixedWidth) {
            widget_.setFixedWidth(width(widget_, *sizes_.fixedWidth));
        }
        if (sizes_.minimumWidth) {
            widget_.setMinimumWidth(width(widget_, *sizes_.minimumWidth));
        }
        if (sizes_.maximumWidth) {
            widget_.setMaximumWidth(width(widget_, *sizes_.maximumWidth));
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

void hold(QWidget& widget, Standard sizes) {
    SizeKeeper::of(widget).set(sizes);
}

void windowColumn(QWidget& column, int leastWidth) {
    column.setMinimumWidth(leastWidth);
}

// Measured in the look's body face, whatever face the widget itself is given (a sheet's headline, a
// field's large emoji): the sizes follow the look, not the part's own role.
int width(const QWidget&, int standard) {
    return scaled(standard, QFontMetricsF(TextStyles::font(TextRole::body)).averageCharWidth(),
                  QFontMetricsF(TextStyles::standard(TextRole::body)).averageCharWidth());
}

int height(const QWidget&, int standard) {
    return scaled(standard, QFontMetricsF(TextStyles::font(TextRole::body)).lineSpacing(),
                  QFontMetricsF(TextStyles::standard(TextRole::body)).lineSpacing());
}

} // namespace velmorin::FaceSizes
