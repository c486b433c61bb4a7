#pragma once
// The window of one group chat: the strip with the people counts and the chat's menu, the log, who
// is typing, the compose field, and the people in the chat and invited beside them. While the member
// is not (or no longer) in the chat it shows that instead and stays open. It keeps only the draft and
// which sheet is up; everything else is read when the model announces a change of this chat.
#include "app/im/typing_notice.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "protocol/records/chats/group_chat.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace velmorin {

class Account;
class BuddyList;
class ChatLog;
class ComposeDock;
class ComposeField;
class ConnectionStatus;
class GroupChatInviteSheet;
class GroupChatRenameSheet;
class GroupChats;
class HeaderStrip;
class UserDefaults;
class WindowRegistry;

class GroupChatWindow : public QWidget {
    Q_OBJECT

public:
    struct Models {
        GroupChats& groupChats;
        BuddyList& buddyList;
        Account& account;
        const ConnectionStatus& connection;
        // The signed-on server, for the gate of the links in the log.
        LinkWarning::ServerSource server;
    };

    GroupChatWindow(Models models, UserDefaults& defaults, WindowRegistry& windows, std::string chatID,
                    QWidget* parent = nullptr);
    ~GroupChatWindow() override;

    const std::string& chatID() const { return chatID_; }
    // The chat as the session holds it now, or none; read in place, never kept past the turn, so that
    // a line's new time costs no copy of a chat of thousands of members.
    const GroupChat* chat() const;

    // Sends the trimmed draft and clears it; nothing for a draft of white space only.
    void send();
    void invite();
    void rename();

    ComposeField& compose() const { return *compose_; }
    ChatLog& log() const { return *log_; }
    QMenu& menu() const { return *menu_; }
    GroupChatInviteSheet* inviteSheet() const;
    GroupChatRenameSheet* renameSheet() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildAbsent();
    void refresh();
    void typingChanged();
    void refreshTyping();
    void refreshMembers(const GroupChat& chat);
    void followListFont();
    void fillMenu();
    void draftChanged();
    void readLines();
    void chatChanged(const std::string& id);
    void closing();
    QWidget* hostWindow() const;

    Models models_;
    UserDefaults& defaults_;
    WindowRegistry& windows_;
    const std::string chatID_;

    QStackedWidget* pages_;
    HeaderStrip* header_;
    QToolButton* more_;
    QMenu* menu_;
    LinkWarning* links_;
    ChatLog* log_;
    QLabel* typing_;
    QLabel* absentText_ = nullptr;
    ComposeField* compose_;
    QPushButton* send_;
    // Takes the compose area to the page without the chat while it holds a draft.
    std::unique_ptr<ComposeDock> dock_;
    QListWidget* people_;
    // The members and invitees the list shows: a chat's every line moves its time, not its people.
    std::optional<std::pair<std::vector<GroupChatMember>, std::optional<std::vector<GroupChatMember>>>>
        shownPeople_;

    QPointer<GroupChatInviteSheet> inviting_;
    QPointer<GroupChatRenameSheet> renaming_;
    // The flag last sent: only its edges go out.
    bool draftEmpty_ = true;
    TypingNotice typingNotice_{models_.account};
    bool typingQueued_ = false;
    bool appeared_ = false;
    bool closed_ = false;
};

} // namespace velmorin
