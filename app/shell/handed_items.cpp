#include "app/shell/handed_items.hpp"

#include "app/frame/quiet_sheet.hpp"

#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace velmorin {

HandedItems::HandedItems(QWidget& window, std::function<void(const QUrl&)> show)
    : QObject(&window), window_(window), show_(std::move(show)) {}

void HandedItems::hand(const QUrl& item) {
    waiting_.push_back(item);
    showWaiting();
}

QDialog* HandedItems::sheetUp() const {
    for (QDialog* sheet : window_.window()->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (sheet->isVisible() && sheet->windowModality() != Qt::NonModal &&
            !QuietSheet::waitsForMember(*sheet)) {
            return sheet;
        }
    }
    return nullptr;
}

void HandedItems::showWaiting() {
    while (!waiting_.empty()) {
        if (waitingOn_) {
            return;
        }
        if (QDialog* sheet = sheetUp()) {
            waitingOn_ = sheet;
            // After the sheet's own close has run (its window's keys back, what it wrote back written).
            // Gone without closing, it counts as closed; only the sheet waited on lets the rest go.
            const auto closed = [this, sheet] {
                if (waitingOn_ && waitingOn_ != sheet) {
                    return;
                }
                waitingOn_ = nullptr;
                QTimer::singleShot(0, this, &HandedItems::showWaiting);
            };
            connect(sheet, &QDialog::finished, this, closed, Qt::SingleShotConnection);
            connect(sheet, &QObject::destroyed, this, closed, Qt::SingleShotConnection);
            return;
        }
        const QUrl item = waiting_.front();
        waiting_.pop_front();
        // What it shows (a sheet, most often) is up before the next is looked at.
        show_(item);
    }
}

} // namespace velmorin
