/*
 * Asks the desktop's file manager over D-Bus to show an item, and falls back to opening the folder
 * that holds it when the bus is not connected or the call fails.
 */
#include "app/shell/file_manager.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace velmorin {
namespace {

void openFolder(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

} // namespace

void revealInFileManager(const QString& path) { revealInFileManager(path, QDBusConnection::sessionBus()); }

void revealInFileManager(const QString& path, const QDBusConnection& bus) {
    const QFileInfo item(path);
    // Only one level up is tried: for a missing /a/b/c.txt, /a/b is opened if it is a folder, and
    // otherwise nothing happens.
    if (!item.exists()) {
        const QFileInfo parent(item.absolutePath());
        if (parent.isDir()) {
            openFolder(parent.absoluteFilePath());
        }
        return;
    }
    if (!bus.isConnected()) {
        openFolder(item.absolutePath());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(item.absoluteFilePath()).toString()} << QString();
    // The call does not block the caller. With no answer in 5 seconds it finishes as an error,
    // which opens the folder.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5'000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [parent = item.absolutePath()](QDBusPendingCallWatcher* done) {
        if (done->isError()) {
            openFolder(parent);
        }
        // The watcher has no parent, so it frees itself once the reply is handled.
        done->deleteLater();
    });
}

} // namespace velmorin
