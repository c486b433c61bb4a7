#include "app/shell/main_window.hpp"

#include "app/account/account_notices.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/encryption/history_prompts.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/frame/store_notice_banners.hpp"
#include "app/frame/window_registry.hpp"
#include "app/shell/app_delegate.hpp"
#include "app/shell/handed_items.hpp"
#include "app/shell/outside_im_opening.hpp"
#include "app/shell/package_installers.hpp"
#include "app/shell/sign_on_form.hpp"
#include "app/shell/trust_sheet.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/store_notices.hpp"
#include "clientkit/session/connection_status.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/session_controls.hpp"

#include <QTimer>
#include <QVBoxLayout>

namespace velmorin {

MainWindow::MainWindow(Models models, UserDefaults& defaults, WindowRegistry& windows, QWidget* parent)
    : QWidget(parent), models_(std::move(models)), defaults_(defaults), windows_(windows),
      layout_(new QVBoxLayout(this)), networks_(windows.networks()) {
    setObjectName("mainContent");
    // The window's own least size is a floor: the sign-up page and a banner above it need more.
    LeastSize::atLeast(*this, {240, 420});
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Above whatever the window shows: the member hears of changes that can't be saved before signing on too.
    layout_->addWidget(new StoreNoticeBanners(StoreNotices::shared()));
    connect(&models_.connection, &ConnectionStatus::stateChanged, this, &MainWindow::showContent);
    sheets_ = new SheetTable(*this);
    sheets_->add(sheetRows());
    handed_ = new HandedItems(*this, [this](const QUrl& url) { showURL(url); });
    connect(&models_.session, &SessionControls::trustPromptChanged, sheets_, &SheetTable::update);
    connect(&models_.buddyList, &BuddyList::buddyRequestsChanged, sheets_, &SheetTable::update);
    connect(&models_.operators, &Operators::operatorNoticeChanged, sheets_, &SheetTable::update);
    showContent();
    // Device approvals and a new backup phrase come up here, whichever window started them.
    new HistoryPrompts(models_.encryption, SecretClipboard::shared(), *this);
    // An address an app offered that the session would not open by itself waits for the member here.
    LinkWarning::watchPendingLink(this, models_.apps, models_.server);
    // Sheets hang off a window, which exists once the registry has placed this content.
    QTimer::singleShot(0, sheets_, &SheetTable::update);
}

void MainWindow::showContent() {
    const auto wanted = MainWindowRules::contentFor(models_.connection.state());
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
        content_ = new SignOnForm(models_.signOnForm, defaults_, SignOnForm::Mode::signOn);
        break;
    case MainWindowRules::Content::buddyList:
        content_ = new BuddyListWindow(models_.buddyListWindow, networks_, defaults_, windows_);
        break;
    }
    layout_->addWidget(content_);
    // Each content puts the keys where the member starts as it shows: the form in its name or password,
    // the buddy list in its list.
    content_->show();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    installWindowCallbacks();
}

void MainWindow::installWindowCallbacks() {
    WindowRegistry* windows = &windows_;
    AppDelegate::showMain = [windows] { windows->open("main"); };
    models_.session.setWindowOpeners(
        {.im =
             [windows](const std::string& name, WindowOpening opening) {
                 windows->open("im", MainWindowRules::lowerCased(name), opening);
             },
         .named = [windows](const std::string& id,
                            WindowOpening opening) { windows->open(id, std::nullopt, opening); },
         .room =
             [windows](const std::string& room, WindowOpening opening) {
                 windows->open("room", MainWindowRules::lowerCased(room), opening);
             },
         .groupChat = [windows](const std::string& id,
                                WindowOpening opening) { windows->open("groupchat", id, opening); }});
    openOutsideIMsThroughTheBound(models_.session, models_.conversations, networks_, windows_);
}

void MainWindow::openURL(const QUrl& url) {
    handed_->hand(url);
}

void MainWindow::showURL(const QUrl& url) {
    switch (MainWindowRules::destinationOf(url)) {
    case MainWindowRules::Destination::soundPackInstaller:
        installSoundPackAndSay(url, window());
        return;
    case MainWindowRules::Destination::skinInstaller:
        installSkinAndSay(url, window());
        return;
    case MainWindowRules::Destination::sessionLink:
        // Handed over by another program, where the member may still be typing.
        models_.apps.openAddLink(url.toString(QUrl::FullyEncoded).toStdString(), WindowOpening::bySession);
        return;
    }
}

QDialog* MainWindow::sheet() const {
    return sheets_->sheet();
}

std::vector<SheetRow> MainWindow::sheetRows() {
    using Kind = MainWindowRules::Sheet::Kind;
    // One of them at a time, the trust question first: the rules say which.
    const auto wanted = [this](Kind kind) {
        return [this, kind]() -> std::optional<std::string> {
            const MainWindowRules::Sheet sheet =
                MainWindowRules::sheetFor(models_.session.trustPrompt(), models_.buddyList.buddyRequests(),
                                          models_.operators.operatorNotice());
            return sheet.kind == kind ? std::optional(sheet.identity) : std::nullopt;
        };
    };
    // A certificate to trust, a buddy's request and the operators' notice are the session's, not the
    // member's.
    return {
        {"trust", 10, wanted(Kind::trust),
         [this](QWidget* host, const std::string&) -> QDialog* {
             return new TrustSheet(*models_.session.trustPrompt(), host);
         },
         [this](const std::string& identity) {
             // Only the prompt this sheet asked, and only while it still waits: it is answered exactly once.
             if (const auto& prompt = models_.session.trustPrompt();
                 prompt && prompt->id.toString().toStdString() == identity) {
                 // A copy: answering drops the session's prompt.
                 const TrustPrompt pending = *prompt;
                 pending.answer(false);
             }
         },
         // The answer to the member's Sign On: theirs, with the keys, while they are still at the form;
         // on a reconnect, or once they moved on, it waits beside the window.
         WindowOpening::byAnswer},
        // A request left unanswered comes straight back.
        {"buddyRequest",
         20,
         wanted(Kind::buddyRequest),
         [this](QWidget* host, const std::string&) -> QDialog* {
             return new BuddyRequestSheet(models_.buddyList, host);
         },
         {},
         WindowOpening::bySession},
        {"notice", 30, wanted(Kind::notice),
         [this](QWidget* host, const std::string&) -> QDialog* {
             return new OperatorNoticeSheet(models_.operators, host);
         },
         [this](const std::string&) { models_.operators.setOperatorNotice(std::nullopt); },
         WindowOpening::bySession},
    };
}

} // namespace velmorin
