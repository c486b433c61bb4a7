#include "app/widgets/layout/spanning_rows.hpp"

#include "app/widgets/helpers/kept_child.hpp"

#include <QAbstractItemView>
#include <QEvent>
#include <QListView>
#include <QResizeEvent>
#include <QStyleOptionViewItem>

namespace velmorin::SpanningRows {
namespace {

class WidthFollower : public QObject {
public:
    explicit WidthFollower(QListView& view) : QObject(&view), view_(view), viewport_(view.viewport()) {
        viewport_->installEventFilter(this);
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Never the view itself here: its viewport is told of its end while the view goes.
        if (watched == viewport_ && event->type() == QEvent::Resize && !laying_ &&
            static_cast<QResizeEvent*>(event)->oldSize().width() !=
                static_cast<QResizeEvent*>(event)->size().width()) {
            // At once, not on a later turn: a window drawn now (a hidden one as it is shown) draws the
            // rows at the width it has. The scroll bar that the new heights bring or take comes on a
            // later turn and measures them again in its turn.
            laying_ = true;
            view_.doItemsLayout();
            laying_ = false;
        }
        return QObject::eventFilter(watched, event);
    }

    QListView& view_;
    QObject* viewport_;
    bool laying_ = false;
};

} // namespace

void follow(QListView& view) {
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keptChild<WidthFollower>(view, [&view] { return new WidthFollower(view); });
}

int width(const QStyleOptionViewItem& option, int fallback) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        return view->viewport()->width();
    }
    return option.rect.width() > 0 ? option.rect.width() : fallback;
}

} // namespace velmorin::SpanningRows
