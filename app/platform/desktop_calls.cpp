#include "app/platform/desktop_calls.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "clientkit/logging/log.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace velmorin::DesktopCalls {
namespace {

// How long the file manager may take to answer before its folder is opened instead.
constexpr int fileManagerAnswerMs = 5'000;

QPointer<QMessageBox>& failure() {
    static QPointer<QMessageBox> shown;
    return shown;
}

QString& rememberedFolder() {
    static QString folder;
    return folder;
}

// What couldn't be opened, and why, on the window that asked; the address can be copied from it.
void sayFailed(QWidget* asking, const Sentence& title, const Sentence& why, const QString& address) {
    QWidget* window = askingWindow(asking);
    if (window == nullptr) {
        return;
    }
    auto* alert = new QMessageBox(window);
    alert->setObjectName("desktopCallFailed");
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setTextFormat(Qt::PlainText);
    PlainText::setText(*alert, title);
    PlainText::setInformativeText(*alert, why);
    alert->setStandardButtons(QMessageBox::Ok);
    QPushButton* copy = alert->addButton(QStringLiteral("Copy Address"), QMessageBox::ActionRole);
    copy->setObjectName("copyAddress");
    QObject::connect(copy, &QPushButton::clicked, alert,
                     [address] { QGuiApplication::clipboard()->setText(address); });
    alert->setWindowModality(Qt::WindowModal);
    failure() = alert;
    alert->open();
}

enum class FolderFault { noFileManager, missing };

void sayFolderFailed(const QString& folder, FolderFault fault, QWidget* asking) {
    const QString shown = QDir::toNativeSeparators(folder);
    const std::string_view why = fault == FolderFault::missing
                                     ? "%1 isn't there, so there is nothing to show."
                                     : "This computer has no file manager set up to show %1.";
    sayFailed(asking, Sentence("Couldn't show the folder"), Sentence::of(why, {shown.toStdString()}), shown);
}

} // namespace

QWidget* askingWindow(QWidget* asking) {
    if (asking != nullptr) {
        return asking->window();
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return QApplication::activeModalWidget();
}

QMessageBox* lastFailure() {
    return failure();
}

bool openPage(const QUrl& page, QWidget* asking) {
    if (QDesktopServices::openUrl(page)) {
        return true;
    }
    Log::app().info("no handler on this desktop opened a " + page.scheme().toStdString() + " address");
    // Shown and copied without what may be a credential: an app's page carries the member's ticket in
    // its fragment, and an address may carry a password.
    const QString address =
        page.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    sayFailed(asking, Sentence("Couldn't open the page"),
              Sentence::of("This computer has no web browser set up to open %1.", {address.toStdString()}),
              address);
    return false;
}

bool showFolder(const QString& folder, QWidget* asking) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        return true;
    }
    Log::app().info("no file manager on this desktop opened a folder");
    sayFolderFailed(folder, FolderFault::noFileManager, asking);
    return false;
}

void revealItem(const QString& path, QWidget* asking) {
    revealItem(path, asking, QDBusConnection::sessionBus());
}

void revealItem(const QString& path, QWidget* asking, const QDBusConnection& bus) {
    const QFileInfo item(path);
    if (!item.exists()) {
        const QFileInfo parent(item.absolutePath());
        if (parent.isDir()) {
            showFolder(parent.absoluteFilePath(), asking);
        } else {
            sayFolderFailed(parent.absoluteFilePath(), FolderFault::missing, asking);
        }
        return;
    }
    if (!bus.isConnected()) {
        showFolder(item.absolutePath(), asking);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(item.absoluteFilePath()).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, fileManagerAnswerMs));
    // The window may be gone by the answer: the alert then goes to whichever is active.
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [parent = item.absolutePath(), asking = QPointer<QWidget>(asking)](QDBusPendingCallWatcher* done) {
            if (done->isError()) {
                showFolder(parent, asking);
            }
            done->deleteLater();
        });
}

QFileDialog* panel(QWidget* parent, const QString& title, QFileDialog::FileMode mode, const QString& filter) {
    auto* panel = new QFileDialog(parent, title, startFolder(), filter);
    panel->setFileMode(mode);
    if (mode == QFileDialog::Directory) {
        panel->setOption(QFileDialog::ShowDirsOnly);
    }
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    QObject::connect(panel, &QFileDialog::fileSelected, panel, [mode](const QString& chosen) {
        if (chosen.isEmpty()) {
            return;
        }
        rememberFolder(mode == QFileDialog::Directory ? chosen : QFileInfo(chosen).absolutePath());
    });
    return panel;
}

QString startFolder() {
    const QString& remembered = rememberedFolder();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        return remembered;
    }
    return QDir::homePath();
}

void rememberFolder(const QString& chosen) {
    rememberedFolder() = chosen;
}

void forgetFolder() {
    rememberedFolder().clear();
}

} // namespace velmorin::DesktopCalls
