#pragma once
// Links and files handed to the running client (at its start, or by a later start over the session
// bus) are shown one at a time, each once its window has no sheet up: one handed while the member is
// in a sheet would otherwise be dropped by the window (a second add link while Add a Buddy is open) or
// stacked over the sheet. A sheet that came up quietly and waits for the member holds nothing back,
// as it gives way to what the member asks for.
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <deque>
#include <functional>

class QDialog;
class QWidget;

namespace velmorin {

class HandedItems : public QObject {
    Q_OBJECT

public:
    HandedItems(QWidget& window, std::function<void(const QUrl&)> show);

    // Shown now when the window has no sheet up and nothing handed earlier waits, else after those.
    void hand(const QUrl& item);
    std::size_t waiting() const { return waiting_.size(); }

private:
    void showWaiting();
    QDialog* sheetUp() const;

    QWidget& window_;
    std::function<void(const QUrl&)> show_;
    std::deque<QUrl> waiting_;
    QPointer<QDialog> waitingOn_;
};

} // namespace velmorin
