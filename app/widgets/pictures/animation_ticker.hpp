#pragma once
// The one clock that moves every animated picture: a view that has drawn a frame asks to be repainted
// when that frame ends, and only then. Views that scroll out of sight stop asking by not painting.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <vector>

class QWidget;

namespace velmorin {

class AnimationTicker : public QObject {
    Q_OBJECT

public:
    static AnimationTicker& shared();

    // Repaints `area` of `view` once the animation clock (animationSeconds) reaches `seconds`. Asking
    // again for the same area keeps the earlier time.
    void repaintAt(double seconds, QWidget& view, const QRect& area);

private:
    AnimationTicker();
    struct Waiting {
        QPointer<QWidget> view;
        QRect area;
        double due;
    };
    void tick();
    void schedule();

    QTimer timer_;
    std::vector<Waiting> waiting_;
    double nextDue_ = 0;
};

} // namespace velmorin
