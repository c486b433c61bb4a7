#include "app/platform/desktop_calls.hpp"

#include "app/frame/keyboard_focus.hpp"
#include "app/frame/member_request.hpp"
#include "app/platform/page_reach.hpp"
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

#include <mutex>
#include <utility>
#include <vector>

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

// What couldn't be opened, and why, on the window that asked; the address can be copied from it. Said
// as the call fails, or later, as the answer to the member's request (MemberRequest) comes.
void sayFailed(QWidget* asking, const Sentence& title, const Sentence& why, const QString& address,
               WindowOpening opening = WindowOpening::byMember) {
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
    // With Copy Address beside it Qt finds no button for Escape by itself: Escape closes as OK does.
    alert->setEscapeButton(QMessageBox::Ok);
    QPushButton* copy = alert->addButton(QStringLiteral("Copy Address"), QMessageBox::ActionRole);
    copy->setObjectName("copyAddress");
    QObject::connect(copy, &QPushButton::clicked, alert,
                     [address] { QGuiApplication::clipboard()->setText(address); });
    alert->setWindowModality(Qt::WindowModal);
    failure() = alert;
    KeyboardFocus::present(*alert, opening);
}

// Qt says on the terminal which address it found no browser for, whole, and the desktop's launcher may
// too. While an address with a secret in it (an app's ticket, a password) is handed over, every message
// is said with that address as it is shown instead, so that no path prints or logs the secret.
class SecretsKeptFromMessages {
public:
    SecretsKeptFromMessages(const QUrl& page, const QString& shown) {
        // Longest first: the whole address before the fragment or password it holds.
        for (const QString& whole :
             {page.toString(), page.toString(QUrl::FullyEncoded), page.toDisplayString()}) {
            keep(whole, shown);
        }
        for (const QString& part : {page.fragment(QUrl::FullyEncoded), page.fragment(),
                                    page.password(QUrl::FullyEncoded), page.password()}) {
            keep(part, QStringLiteral("…"));
        }
        const std::lock_guard lock(mutex());
        active() = this;
        previous_ = qInstallMessageHandler(&SecretsKeptFromMessages::said);
    }
    ~SecretsKeptFromMessages() {
        const std::lock_guard lock(mutex());
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    SecretsKeptFromMessages(const SecretsKeptFromMessages&) = delete;
    SecretsKeptFromMessages& operator=(const SecretsKeptFromMessages&) = delete;

private:
    struct Secret {
        QString form;
        QString instead;
    };

    void keep(const QString& form, const QString& instead) {
        if (!form.isEmpty()) {
            secrets_.push_back({form, instead});
        }
    }
    // Recursive: the handler before may itself say something.
    static std::recursive_mutex& mutex() {
        static std::recursive_mutex shared;
        return shared;
    }
    static SecretsKeptFromMessages*& active() {
        static SecretsKeptFromMessages* current = nullptr;
        return current;
    }
    static void said(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        const std::lock_guard lock(mutex());
        const SecretsKeptFromMessages* self = active();
        if (self == nullptr || self->previous_ == nullptr) {
            return;
        }
        QString kept = message;
        for (const Secret& secret : self->secrets_) {
            kept.replace(secret.form, secret.instead);
        }
        self->previous_(type, context, kept);
    }

    std::vector<Secret> secrets_;
    QtMessageHandler previous_ = nullptr;
};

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
    // Shown, copied and said without what may be a credential: an app's page carries the member's ticket
    // in its fragment, and an address may carry a password.
    const QString address =
        page.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    bool opened = false;
    if (page.hasFragment() || !page.password().isEmpty()) {
        const SecretsKeptFromMessages quiet(page, address);
        opened = QDesktopServices::openUrl(page);
    } else {
        opened = QDesktopServices::openUrl(page);
    }
    if (opened) {
        // The browser took it; whether anything serves it is asked beside, and said when nothing does.
        const MemberRequest request = MemberRequest::now();
        QPointer<QWidget> window = askingWindow(asking);
        PageReach::check(page, window, [window, address, request](const QString& host, int port) {
            Log::app().info("nothing answered where a page handed to the browser lives");
            sayFailed(window, Sentence("Couldn't reach the page"),
                      Sentence::of("Nothing answers at %1 on port %2, so the browser can't show %3. The "
                                   "server doesn't serve its pages there.",
                                   {host.toStdString(), std::to_string(port), address.toStdString()}),
                      address, request.opening());
        });
        return true;
    }
    Log::app().info("no handler on this desktop opened a " + page.scheme().toStdString() + " address");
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
