#pragma once
// The admin window's inbox: the members who wrote to the service's own account, each with the last
// message, its time and whether it waits for an answer. It loads when shown, when the waiting count
// of the inbox changes and on Refresh, into the operators' model, whose pushed messages move a row's
// last message on; choosing a member opens their host chat.
#include "protocol/records/admin/host_inbox.hpp"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;

namespace velmorin {

class Operators;

class AdminInboxPane : public QWidget {
    Q_OBJECT

public:
    struct Models {
        Operators& operators;
        // Whether the session is signed on now.
        std::function<bool()> signedOn;
        // Opens the host chat with a member, by lower-cased name.
        std::function<void(const std::string& member)> openChat;
    };

    explicit AdminInboxPane(Models models, QWidget* parent = nullptr);

    void load();
    // Shows these conversations as loaded, without asking the server (screenshots).
    void preview(std::vector<HostConversation> conversations);
    bool isLoaded() const { return loaded_; }
    // What the rows show: the model's inbox once an answer came.
    const std::vector<HostConversation>& conversations() const;
    QListWidget& list() const { return *list_; }
    QToolButton& refreshButton() const { return *refresh_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showConversations();
    // Builds the row's widget anew from the model, and notes what it shows.
    void showRow(int row);
    void refreshEmpty();
    QWidget* row(const HostConversation& conversation);

    Models models_;
    bool loaded_ = false;
    // What each row shows now, in the list's order.
    std::vector<HostConversation> shown_;
    int64_t inboxCount_ = 0;
    QStackedWidget* pages_;
    QListWidget* list_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    QToolButton* refresh_;
};

} // namespace velmorin
