#pragma once
// The one-to-one conversation window: the buddy's strip with status, lock and info menu, a banner
// while blocked, the conversation's log, who is typing, and the compose field with Buzz and Send.
// It keeps only the draft and the warn and report state; everything else is read from the session's
// models when they announce a change of this conversation or this buddy. Lookups go by the
// conversation's current key (after renames), requests name the display name, and the open and close
// notices the name it was opened with.
#include "app/im/typing_notice.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "clientkit/reports/report_target.hpp"
#include "protocol/records/presence.hpp"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QToolButton;

namespace velmorin {

class Account;
struct Sentence;
class Apps;
class BuddyList;
class ChatLog;
class ConnectionStatus;
class Conversations;
class Encryption;
class Operators;
class BlockedBanner;
class ComposeField;
class E2ELockButton;
class HeaderStrip;
class UserDefaults;
class WindowRegistry;

class IMWindow : public QWidget {
    Q_OBJECT

public:
    // The session's models the window shows and asks.
    struct Models {
        Conversations& conversations;
        BuddyList& buddyList;
        Account& account;
        Operators& operators;
        Apps& apps;
        Encryption& encryption;
        // The signed-on server, for the gate of the links in the log.
        LinkWarning::ServerSource server;
        // Whether the server runs game challenges now.
        const ConnectionStatus& connection;
    };

    IMWindow(Models models, UserDefaults& defaults, WindowRegistry& windows, std::string buddy,
             QWidget* parent = nullptr);
    ~IMWindow() override;

    std::string key() const;
    std::optional<Presence> presence() const;
    std::string displayName() const;

    // Sends the draft (or buzzes for "/buzz") and clears it.
    void send();
    // Moves the window through the shake's steps, where the window system lets windows move.
    static void shake(QWidget* window);

    ComposeField& compose() const { return *ui_.compose; }
    ChatLog& log() const { return *ui_.log; }
    QMenu& infoMenu() const { return *ui_.menu; }
    // What the report sheet on show reports.
    const std::optional<ReportTarget>& reporting() const { return reporting_; }
    QDialog* reportSheet() const { return reportSheet_; }
    // Presents the report sheet for the target.
    void report(ReportTarget target);

    // Slots of the encryption lock and the blocked banner.
    QWidget* lockSlot() const { return ui_.lockSlot; }
    QWidget* blockedSlot() const { return ui_.blockedSlot; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the window is in its life: made, on screen once (the conversation is started and its
    // window noted), then closed (the typing ended and the window's close noted), never again.
    enum class Lifecycle { made, shown, closed };
    struct Widgets {
        HeaderStrip* header;
        QWidget* lockSlot;
        E2ELockButton* lock;
        QToolButton* info;
        QMenu* menu;
        QWidget* blockedSlot;
        BlockedBanner* blocked;
        LinkWarning* links;
        ChatLog* log;
        QLabel* typing;
        ComposeField* compose;
        QToolButton* buzz;
        QLabel* buzzNotYet;
        QPushButton* send;
    };

    Widgets buildWidgets();
    QWidget* buildTop(Widgets& ui);
    QWidget* buildComposeArea(Widgets& ui);
    void followModels();
    // The one way through the lifecycle: what each step tells the models.
    void moveTo(Lifecycle next);

    void refresh();
    void refreshHeader();
    // Get Info: the profile of the account the conversation is with.
    void openInfo();
    void fillMenu();
    void draftChanged();
    // The conversation's lines: all of them read afresh, or the rows announced.
    void readLines();
    // The buddy was renamed: the window is found, and opened again, under the new name.
    void followRename();
    void linesAppended(const std::string& key, int first, int last);
    void linesChanged(const std::string& key, int first, int last);
    void conversationChanged(const std::string& key);
    void buddyChanged(const std::string& key);
    // A whole new list of buddies or numbers: read again only when its buddy's part of it changed.
    void wholeListChanged();
    // Someone else blocked or unblocked leaves the window alone.
    void blockedChanged();
    // The count of lines moved on: the talk is read up to them while the window is in front.
    void linesGrew();
    void buzzesChanged();
    void confirmWarning();
    void showWarnResult(const Sentence& result);
    QWidget* hostWindow() const;

    Models models_;
    UserDefaults& defaults_;
    WindowRegistry& windows_;
    const std::string buddy_;
    // The conversation's key now: it follows each rename of its member from the key before, so a
    // name they left leads elsewhere once another member holds it.
    std::string key_;
    // The buddy's name as last shown, kept when the list that spells it is gone (after a sign-off).
    std::string shownName_;
    // The name the window registry finds this window under.
    std::string registered_;
    bool shownBlocked_ = false;
    // The buddy's presence and number as last shown, which a whole new list most often leaves as they were.
    std::optional<Presence> shownPresence_;
    std::optional<int64_t> shownNumber_;
    Lifecycle lifecycle_ = Lifecycle::made;
    Widgets ui_;

    std::optional<ReportTarget> reporting_;
    QPointer<QDialog> reportSheet_;
    QPointer<QMessageBox> warnDialog_;
    QPointer<QMessageBox> warnResult_;
    bool draftEmpty_ = true;
    TypingNotice typingNotice_{models_.account};
    std::size_t lineCount_ = 0;
    int64_t buzzCount_ = 0;
};

} // namespace velmorin
