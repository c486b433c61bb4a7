/*
 * Remembers the last text offered and numbers each offer. The timer and the application's quit
 * both end in clearIfUnchanged(), which compares the clipboard with that text and then forgets it.
 */
#include "app/widgets/desktop/secret_clipboard.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace velmorin {

SecretClipboard& SecretClipboard::shared() {
    // The application object must exist before the first call, as it becomes the parent and
    // deletes the instance.
    static SecretClipboard* const instance = [] {
        auto* made = new SecretClipboard({}, QCoreApplication::instance());
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, made,
                         &SecretClipboard::clearIfUnchanged);
        return made;
    }();
    return *instance;
}

SecretClipboard::SecretClipboard(Schedule schedule, QObject* parent)
    : QObject(parent), schedule_(std::move(schedule)) {
    if (!schedule_) {
        schedule_ = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> then) {
            QTimer::singleShot(delay, context, std::move(then));
        };
    }
}

void SecretClipboard::offer(const QString& secret) {
    auto* data = new QMimeData;
    data->setText(secret);
    data->setData(QString::fromLatin1(hintFormat), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    offered_ = secret;
    const quint64 generation = ++generation_;
    schedule_(lifetime, this, [this, generation] {
        // Offers at 0 s and 40 s: the timer at 60 s carries 1 while the count is 2 and does
        // nothing, and the one at 100 s clears.
        if (generation == generation_) {
            clearIfUnchanged();
        }
    });
}

void SecretClipboard::clearIfUnchanged() {
    // With nothing offered, a clipboard holding only an image would read as empty text, match and
    // be wiped.
    if (offered_.isEmpty()) {
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->text(QClipboard::Clipboard) == offered_) {
        clipboard->clear(QClipboard::Clipboard);
    }
    offered_.clear();
}

} // namespace velmorin
