/*
 * Moves one widget between its home layout and the pages of a stacked widget as the page changes;
 * berth_ is the page that holds it, null at home. addBerth must register a page before show can
 * move the widget there.
 */
#include "app/im/compose_dock.hpp"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QWidget>

namespace velmorin {

ComposeDock::ComposeDock(QWidget& area, QBoxLayout& home)
    : area_(&area), home_(home), homeIndex_(home.indexOf(&area)) {}

void ComposeDock::addBerth(QWidget& page) {
    if (auto* layout = qobject_cast<QBoxLayout*>(page.layout())) {
        berths_[&page] = layout;
    }
}

void ComposeDock::show(QStackedWidget& pages, int index, bool hasDraft) {
    if (!area_) {
        pages.setCurrentIndex(index);
        return;
    }
    // The stack hands keys on the page it hides to the page it shows; keys in the draft stay in it.
    const QPointer<QWidget> keys = area_->window()->focusWidget();
    const bool typing = keys && area_->isAncestorOf(keys);
    pages.setCurrentIndex(index);
    const QWidget* page = pages.currentWidget();
    const auto berth = berths_.find(page);
    if (berth == berths_.end()) {
        if (berth_ == nullptr) {
            return;
        }
        berth_ = nullptr;
        home_.insertWidget(homeIndex_, area_);
    } else if (berth_ != page && hasDraft) {
        berth_ = page;
        berth->second->addWidget(area_);
    } else {
        return;
    }
    // Changing a widget's parent hides it, so it is shown again before focus goes back into it.
    area_->show();
    if (typing && keys) {
        keys->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace velmorin
