#include "app/shell/main_window.hpp"

#include "app/account/account_notices.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/encryption/history_prompts.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/shell/app_delegate.hpp"
#include "app/shell/package_installers.hpp"
#include "app/shell/session_models.hpp"
#include "app/shell/sign_on_form.hpp"
#include "app/shell/trust_sheet.hpp"
#include "app/frame/window_registry.hpp"
#include "app/widgets/link_warning.hpp"
#include "app/widgets/secret_clipboard.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/apps.hpp"

#include <QTimer>
#include <QVBoxLayout>

namespace velmorin {

MainWindow::MainWindow(ChatClient& client, UserDefaults& defaults, WindowRegistry& windows, QWidget* parent)
    : QWidget(parent), client_(client), defaults_(defaults), windows_(windows), layout_(new QVBoxLayout(this)),
      networks_(windows.networks()) {
    setObjectName("mainContent");
    setMinimumSize(240, 420);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    connect(&client_, &ChatClient::stateChanged, this, &MainWindow::showContent);
    connect(&client_, &ChatClient::trustPromptChanged, this, &MainWindow::updateSheet);
    connect(&client_.buddyList(), &BuddyList::buddyRequestsChanged, this, &MainWindow::updateSheet);
    connect(&client_.operators(), &Operators::operatorNoticeChanged, this, &MainWindow::updateSheet);
    showContent();
    // Device approvals and a new backup phrase come up here, whichever window started them.
    new HistoryPrompts(client_.encryption(), SecretClipboard::shared(), *this);
    // An address an app offered that the session would not open by itself waits for the member here.
    LinkWarning::watchPendingLink(this, client_.apps(), SessionModels::server(client_));
    // Sheets hang off a window, which exists once the registry has placed this content.
    QTimer::singleShot(0, this, &MainWindow::updateSheet);
}

void MainWindow::showContent() {
    const auto wanted = MainWindowRules::contentFor(client_.state());
    if (shown_ == wanted) {
        return;
    }
    shown_ = wanted;
    if (content_ != nullptr) {
        // Later, not now: the change may come from a button inside the content.
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // Each return to the form starts it afresh: mode, password and code go back to their defaults.
    switch (wanted) {
    case MainWindowRules::Content::signOn:
        content_ = new SignOnForm(client_, defaults_, SignOnForm::Mode::signOn);
        break;
    case MainWindowRules::Content::buddyList:
        content_ = new BuddyListWindow(SessionModels::buddyListWindow(client_), client_, networks_, defaults_, windows_);
        break;
    }
    layout_->addWidget(content_);
    content_->show();
    if (wanted == MainWindowRules::Content::signOn) {
        // Back at the form after a sign-off, the member types a name or password at once.
        KeyboardFocus::focusFirstFieldIn(*content_);
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    installWindowCallbacks();
}

void MainWindow::installWindowCallbacks() {
    WindowRegistry* windows = &windows_;
    client_.setOpenIMWindow([windows](const std::string& name, WindowOpening opening) {
        windows->open("im", MainWindowRules::lowerCased(name), opening);
    });
    client_.setOpenNamedWindow([windows](const std::string& id, WindowOpening opening) { windows->open(id, std::nullopt, opening); });
    AppDelegate::showMain = [windows] { windows->open("main"); };
    client_.setOpenRoomWindow([windows](const std::string& room, WindowOpening opening) {
        windows->open("room", MainWindowRules::lowerCased(room), opening);
    });
    client_.setOpenGroupChatWindow(
        [windows](const std::string& id, WindowOpening opening) { windows->open("groupchat", id, opening); });
    // An outside IM window is named by the account's id and the buddy's key; only a message opens it.
    networks_.setOpenIM([windows](const QUuid& account, const std::string& key) {
        windows->open("aim", MainWindowRules::outsideConversation(account, key), WindowOpening::bySession);
    });
}

void MainWindow::openURL(const QUrl& url) {
    switch (MainWindowRules::destinationOf(url)) {
    case MainWindowRules::Destination::soundPackInstaller:
        installSoundPackAndSay(url, window());
        return;
    case MainWindowRules::Destination::skinInstaller:
        installSkinAndSay(url, window());
        return;
    case MainWindowRules::Destination::sessionLink:
        client_.apps().openAddLink(url.toString(QUrl::FullyEncoded).toStdString());
        return;
    }
}

void MainWindow::updateSheet() {
    const auto wanted =
        MainWindowRules::sheetFor(client_.trustPrompt(), client_.buddyList().buddyRequests(), client_.operators().operatorNotice());
    if (wanted == sheetShown_ && (sheet_ || wanted.kind == MainWindowRules::Sheet::Kind::none)) {
        return;
    }
    if (sheet_) {
        // Replaced, not dismissed: nothing is written back.
        sheet_->disconnect(this);
        sheet_->close();
        sheet_->deleteLater();
    }
    sheetShown_ = wanted;
    sheet_ = makeSheet(wanted);
    if (!sheet_) {
        return;
    }
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->setWindowModality(Qt::WindowModal);
    connect(sheet_, &QDialog::finished, this, [this, wanted] { dismissed(wanted); });
    sheet_->open();
}

QDialog* MainWindow::makeSheet(const MainWindowRules::Sheet& sheet) {
    switch (sheet.kind) {
    case MainWindowRules::Sheet::Kind::none:
        return nullptr;
    case MainWindowRules::Sheet::Kind::trust:
        return new TrustSheet(*client_.trustPrompt(), window());
    case MainWindowRules::Sheet::Kind::buddyRequest:
        return new BuddyRequestSheet(client_.buddyList(), window());
    case MainWindowRules::Sheet::Kind::notice:
        return new OperatorNoticeSheet(client_.operators(), window());
    }
    return nullptr;
}

void MainWindow::dismissed(MainWindowRules::Sheet sheet) {
    sheet_ = nullptr;
    sheetShown_ = {};
    switch (sheet.kind) {
    case MainWindowRules::Sheet::Kind::trust:
        // Only the prompt this sheet asked, and only while it still waits: it is answered exactly once.
        if (const auto& prompt = client_.trustPrompt(); prompt && prompt->id.toString().toStdString() == sheet.identity) {
            // A copy: answering drops the session's prompt.
            const TrustPrompt pending = *prompt;
            pending.answer(false);
        }
        break;
    case MainWindowRules::Sheet::Kind::notice:
        client_.operators().setOperatorNotice(std::nullopt);
        break;
    case MainWindowRules::Sheet::Kind::buddyRequest:
    case MainWindowRules::Sheet::Kind::none:
        break;
    }
    // A request left unanswered comes straight back; the next sheet in line shows.
    QTimer::singleShot(0, this, &MainWindow::updateSheet);
}

} // namespace velmorin
