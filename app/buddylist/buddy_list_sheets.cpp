// The buddy list's sheets and prompts, in the order they win when several are wanted.
#include "app/account/invites_sheet.hpp"
#include "app/account/recovery_views.hpp"
#include "app/account/report_sheet.hpp"
#include "app/account/visible_to_sheet.hpp"
#include "app/appearance/gallery_sheet.hpp"
#include "app/buddylist/add_buddy_sheet.hpp"
#include "app/buddylist/buddy_list_rules.hpp"
#include "app/buddylist/buddy_list_window.hpp"
#include "app/buddylist/custom_status_sheet.hpp"
#include "app/encryption/devices_sheet.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/frame/window_registry.hpp"
#include "app/groupchats/group_chat_sheets.hpp"
#include "app/outside/add_network_buddy_sheet.hpp"
#include "app/people/challenge_sheet.hpp"
#include "app/people/interests_sheet.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/records/challenge_queue.hpp"
#include "clientkit/session/session_controls.hpp"

#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace velmorin {
namespace {

using Make = std::function<QDialog*(QWidget* host, const std::string& identity)>;

constexpr int alertWidth = 280;
constexpr int titleBarButtons = 120;

QInputDialog* prompt(const QString& objectName, const QString& title, const QString& placeholder,
                     const QString& ok, const QString& text, QWidget* parent) {
    auto* dialog = new QInputDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(PlainText::title(title));
    dialog->setLabelText(title);
    dialog->setOkButtonText(ok);
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    PrefilledField::prefill(*dialog, text);
    if (auto* field = dialog->findChild<QLineEdit*>()) {
        field->setPlaceholderText(placeholder);
    }
    // An alert's width, and never narrower than its title with the window's buttons beside it.
    QFont titleFont = dialog->font();
    titleFont.setBold(true);
    dialog->setMinimumWidth(
        std::max(alertWidth, QFontMetrics(titleFont).horizontalAdvance(title) + titleBarButtons));
    return dialog;
}

// The notice names whoever warned: its text is plain and opens no link.
void showWarning(QMessageBox& alert, const std::optional<Sentence>& notice) {
    if (!notice) {
        return;
    }
    alert.setWindowTitle(PlainText::title(*notice));
    PlainText::setText(alert, *notice);
}

Date challengeClock() {
    return ScreenClock::now();
}

std::optional<std::string> when(bool wanted, const std::string& identity = {}) {
    return wanted ? std::optional(identity) : std::nullopt;
}

} // namespace

std::vector<SheetRow> BuddyListWindow::sheetRows() {
    Account& account = models_.account;
    const auto newcomer = [&account] {
        return BuddyListRules::newcomerSheet(account.recoveryCodeToShow().has_value(),
                                             account.firstSignOnInterests().has_value());
    };
    // Add a Buddy with a name to start from, which it forgets as it closes; an add link that came while
    // it was up comes up next.
    const auto addBuddyRow = [this](const char* kind, int priority, std::string& prefill,
                                    WindowOpening opening) -> SheetRow {
        return {kind,
                priority,
                sheets_->asked(kind),
                [this, &prefill](QWidget* host, const std::string&) {
                    return new AddBuddySheet(models_.buddyList, prefill, host);
                },
                [this, &prefill](const std::string&) {
                    prefill.clear();
                    QTimer::singleShot(0, this, &BuddyListWindow::handlePendingLink);
                },
                opening};
    };
    return {
        {"warning", 10,
         [&account] {
             const std::optional<Sentence>& notice = account.warningNotice();
             return notice ? std::optional(notice->text) : std::nullopt;
         },
         [&account](QWidget* host, const std::string&) {
             auto* alert = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, host);
             alert->setObjectName("warningAlert");
             showWarning(*alert, account.warningNotice());
             alert->setInformativeText(QStringLiteral(
                 "A higher warning level slows how fast you can send messages. It comes down over time."));
             return alert;
         },
         [&account](const std::string&) { account.setWarningNotice(std::nullopt); }, WindowOpening::bySession,
         // Each warning names its level and sender: the next one rewrites the alert on screen.
         [&account](QDialog& alert, const std::string&) {
             showWarning(static_cast<QMessageBox&>(alert), account.warningNotice());
         }},
        {"invites", 20, sheets_->asked("invites"),
         [&account](QWidget* host, const std::string&) { return new InvitesSheet(account, host); }},
        {"newGroupChat", 30, sheets_->asked("newGroupChat"),
         [this](QWidget* host, const std::string&) {
             return new NewGroupChatSheet(
                 models_.groupChats, models_.buddyList,
                 {.openChat =
                      [&windows = windows_](const std::string& id, WindowOpening opening) {
                          windows.open("groupchat", id, opening);
                      },
                  .setLastError =
                      [&session = models_.session](const std::string& text) {
                          session.setLastError(Sentence::words(text));
                      }},
                 host);
         }},
        // It stays for as long as its invite is the one to answer: one that runs out gives way to the
        // next still running, and the session clears what ran out behind it once it is answered.
        {"challenge",
         40,
         [this]() -> std::optional<std::string> {
             const ChallengeInvite* invite =
                 ChallengeQueue::toAnswer(models_.apps.challengeInvites(), challengeClock());
             return invite ? std::optional(invite->id) : std::nullopt;
         },
         // Only an answer closes it.
         [this](QWidget* host, const std::string& id) -> QDialog* {
             const auto& invites = models_.apps.challengeInvites();
             const auto invite = std::find_if(invites.begin(), invites.end(),
                                              [&](const ChallengeInvite& each) { return each.id == id; });
             // The invite is the one just wanted.
             return new ChallengeSheet(models_.apps, invite != invites.end() ? *invite : invites.front(),
                                       challengeClock, host);
         },
         {},
         WindowOpening::bySession},
        {"recoveryCode", 50,
         [newcomer] { return when(newcomer() == BuddyListRules::NewcomerSheet::recoveryCode); },
         [&account](QWidget* host, const std::string&) {
             return new RecoveryCodeSheet(account.recoveryCodeToShow().value_or(""), host);
         },
         [&account](const std::string&) { account.setRecoveryCodeToShow(std::nullopt); },
         WindowOpening::bySession},
        {"interests",
         60,
         [newcomer] { return when(newcomer() == BuddyListRules::NewcomerSheet::interests); },
         [this, &account](QWidget* host, const std::string&) {
             return new InterestsSheet(models_.buddyList, account, models_.operators,
                                       account.firstSignOnInterests().value_or(Interests{}), host);
         },
         [this, &account](const std::string&) {
             account.answerFirstSignOnInterests();
             models_.session.startTourIfNew();
         },
         WindowOpening::bySession,
         {},
         // Offered once: a newcomer who goes past it to a sheet of their own has answered it.
         SheetRow::PassedBy::dismissed},
        addBuddyRow("addBuddy", 70, addPrefill_, WindowOpening::byMember),
        // An add link another program handed over: it waits beside the window for the member, who may
        // be typing there or in that program. So does a gallery share, which only comes that way. Each
        // is asked for only once the link before it closed, so their priorities never reorder them.
        addBuddyRow("handedAdd", 75, handedAddPrefill_, WindowOpening::bySession),
        {"gallery", 80, [this] { return galleryShare_; },
         [this](QWidget* host, const std::string& share) {
             return new GallerySheet(LockerSync::shared(), models_.operators, share, host);
         },
         [this](const std::string&) {
             galleryShare_.reset();
             QTimer::singleShot(0, this, &BuddyListWindow::handlePendingLink);
         },
         WindowOpening::bySession},
        {"report", 90,
         [this] { return when(reporting_.has_value(), reporting_ ? reporting_->name : std::string()); },
         [this](QWidget* host, const std::string&) {
             return new ReportSheet(models_.buddyList, models_.operators, *reporting_, host);
         },
         [this](const std::string&) { reporting_.reset(); }},
        {"addNetworkBuddy", 100, [this] { return when(addingNetworkBuddy_ != nullptr); },
         [this](QWidget* host, const std::string&) {
             return new AddNetworkBuddySheet(*addingNetworkBuddy_, addingNetworkGroup_, host);
         },
         [this](const std::string&) {
             addingNetworkBuddy_ = nullptr;
             addingNetworkGroup_.reset();
         }},
        {"customStatus", 110, sheets_->asked("customStatus"),
         [&account](QWidget* host, const std::string&) { return new CustomStatusSheet(account, host); }},
        {"away", 120, sheets_->asked("away"),
         [this, &account](QWidget* host, const std::string&) {
             auto* dialog =
                 prompt(QStringLiteral("awayPrompt"), QStringLiteral("Set Away Message"),
                        QStringLiteral("Away message"), QStringLiteral("I'm Away"), qs(awayMessage()), host);
             // Stored as typed, so the prompt opens with the last message.
             connect(dialog, &QInputDialog::textValueChanged, this, [this, dialog] {
                 defaults_.set(awayMessageKey, PrefilledField::text(*dialog).toStdString());
             });
             connect(dialog, &QInputDialog::textValueSelected, this,
                     [&account, dialog] { account.setAway(PrefilledField::text(*dialog).toStdString()); });
             return dialog;
         }},
        {"newGroup", 130, sheets_->asked("newGroup"),
         [this](QWidget* host, const std::string&) {
             auto* dialog = prompt(QStringLiteral("newGroupPrompt"), QStringLiteral("New Group"),
                                   QStringLiteral("Group name"), QStringLiteral("Add"), QString(), host);
             connect(dialog, &QInputDialog::textValueSelected, this,
                     [this](const QString& text) { models_.buddyList.addGroup(text.toStdString()); });
             return dialog;
         }},
        {"rename", 140, [this] { return renaming_; },
         [this](QWidget* host, const std::string& old) {
             auto* dialog =
                 prompt(QStringLiteral("renamePrompt"), QStringLiteral("Rename Group"),
                        QStringLiteral("Group name"), QStringLiteral("Rename"), qs(renameTo_), host);
             // The dialog reports the text after it has finished, when `renaming` is already cleared.
             connect(dialog, &QInputDialog::textValueSelected, this, [this, old, dialog] {
                 renameConfirmed(old, PrefilledField::text(*dialog).toStdString());
             });
             return dialog;
         },
         [this](const std::string&) { renaming_.reset(); }},
        {"visibleTo", 150, sheets_->asked("visibleTo"),
         [this, &account](QWidget* host, const std::string&) {
             return new VisibleToSheet(account, models_.buddyList, models_.operators, host);
         }},
        {"devices", 160, sheets_->asked("devices"),
         [&account](QWidget* host, const std::string&) { return new DevicesSheet(account, host); }},
    };
}

} // namespace velmorin
