#pragma once
// The buddy list's section of group chats: the invitations, each to join or decline, then the chats,
// newest activity first, with their counts, unread badge and mute mark. A double click opens a chat,
// its context menu holds the chat's commands, and the header's plus asks for a new chat. Collapsed
// or not under the buddy list's key for it.
#include <QPointer>
#include <QWidget>

#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/chats/group_chat.hpp"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QAbstractScrollArea;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace velmorin {

class BuddyList;
class GroupChatInviteSheet;
class GroupChatRenameSheet;
class GroupChats;
class UserDefaults;
struct GroupChat;
struct GroupChatInvite;

class GroupChatsSection : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const std::string& id)> openChat;
        std::function<void()> showNewChat;
        // Whether the server holds group chats; the section shows only then.
        std::function<bool()> supported;
    };

    GroupChatsSection(GroupChats& chats, BuddyList& buddies, UserDefaults& defaults, Actions actions,
                      QWidget* parent = nullptr);

    // Reads the chats, the invitations and whether to show at all, all afresh: for a whole new list, a
    // new look, another page. One chat or invitation that came, changed or went moves only its own row.
    void refresh();
    bool isExpanded() const;
    QLabel& headerLabel() const { return *header_; }
    // The chats are given rows a page at a time, the next page when the list is scrolled near the
    // last row given: a server's list of thousands costs what shows, not what it holds.
    static constexpr std::size_t rowsPage = 100;
    std::size_t rowsGiven() const { return rowsLimit_; }
    QWidget& content() const { return *content_; }

signals:
    // Rows came, went or were folded: the section's height may differ.
    void rowsChanged();

private:
    QWidget* invitationRow(const GroupChatInvite& invite);
    QWidget* chatRow(const GroupChat& chat);
    // Puts these rows in the layout in this order, moving only what moved; every other row goes.
    void placeRows(const std::vector<QWidget*>& wanted);
    // One chat, by id, as the session has it now: its row is placed, moved, drawn anew or taken away,
    // and the page's last row follows, so that a flood of chats costs a row or two each.
    void chatChanged(const std::string& id);
    // The invitation to the chat came to the end of the invitations or left them.
    void invitationChanged(const std::string& id);
    // The header's count, the hint, the disclosure; cheap, after any change.
    void refreshFrame();
    void dropRow(QWidget* row);
    void invite(const GroupChat& chat);
    void rename(const GroupChat& chat);

    GroupChats& chats_;
    BuddyList& buddies_;
    UserDefaults& defaults_;
    Actions actions_;
    QToolButton* disclosure_;
    QLabel* header_;
    QWidget* content_;
    QLabel* letGo_;
    QVBoxLayout* rows_;
    // The rows of the chats as last drawn, kept while their chat and title stay the same, so that
    // a change of one chat among many only moves the others.
    struct ShownChat {
        GroupChat chat;
        std::string title;
        QPointer<QWidget> row;
    };
    std::map<std::string, ShownChat> chatRows_;
    // Every chat in the order shown, newest first and by id among equal times; the first `rowsLimit_`
    // have rows, in `chatRows_`, placed after the invitations' rows in the same order.
    struct Place {
        int64_t lastAt;
        std::string id;
        bool operator<(const Place& other) const {
            return lastAt != other.lastAt ? lastAt > other.lastAt : id < other.id;
        }
    };
    std::set<Place> order_;
    std::map<std::string, int64_t> placedAt_;
    // Fills the page from `order_`: the rows past it go, the ones it lacks at its end are given.
    void fitPage();
    // The chat's place in `order_`, counted from its first, or `rowsLimit_` when it is past the page.
    std::size_t pageIndex(std::set<Place>::const_iterator at) const;
    // The invitations' rows, in the session's order, which the layout starts with.
    std::vector<std::pair<std::string, QPointer<QWidget>>> invitationRows_;
    // Kept while it is shown: a label made anew is measured anew, and a new look would add a line.
    QPointer<QLabel> hint_;
    std::size_t rowsLimit_ = rowsPage;
    bool morePending_ = false;
    // The list this section scrolls in, once it is placed in one.
    QPointer<QAbstractScrollArea> scrolledIn_;
    void watchScrolling();
    void giveMoreRowsIfNear();
    QPointer<GroupChatInviteSheet> inviting_;
    QPointer<GroupChatRenameSheet> renaming_;
};

} // namespace velmorin
