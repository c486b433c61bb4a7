#pragma once
// The sheets that start a group chat, invite people to one and rename it. None keeps a busy state:
// each press sends again, and an answer may come after the sheet closed, when only its effects on
// the session remain (the shortfall, the chat's window).
#include "app/widgets/sheets/sheet_look.hpp"
#include "clientkit/session/window_opening.hpp"
#include "protocol/records/chats/group_chat.hpp"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class BuddyList;
class GroupChats;
class PeoplePicker;

// Title, fields, an error line while there is one, and Cancel (Escape) beside the confirming button
// (Return): what the three sheets share.
class GroupChatSheet : public QDialog {
    Q_OBJECT

public:
    QLabel& errorLine() const { return *error_; }
    QPushButton& confirmButton() const { return *confirm_; }
    void showError(const Sentence& text);

protected:
    GroupChatSheet(SheetLook::SheetTitle title, const QString& confirm, int width, QWidget* parent);
    // Adds a block above the error line.
    void addBlock(QWidget* block);
    virtual void confirm() = 0;

private:
    QVBoxLayout* blocks_;
    QLabel* error_;
    QPushButton* confirm_;
};

class NewGroupChatSheet : public GroupChatSheet {
    Q_OBJECT

public:
    // What happens on the session's side once a chat is made, also after the sheet closed.
    struct Effects {
        // How it opens is judged as the answer comes (MemberRequest).
        std::function<void(const std::string& id, WindowOpening opening)> openChat;
        std::function<void(const std::string& text)> setLastError;
    };

    NewGroupChatSheet(GroupChats& chats, BuddyList& buddies, Effects effects, QWidget* parent = nullptr);

    QLineEdit& nameField() const { return *name_; }
    PeoplePicker& picker() const { return *picker_; }

protected:
    void confirm() override;

private:
    GroupChats& chats_;
    Effects effects_;
    QLineEdit* name_;
    PeoplePicker* picker_;
};

class GroupChatInviteSheet : public GroupChatSheet {
    Q_OBJECT

public:
    GroupChatInviteSheet(GroupChats& chats, BuddyList& buddies, GroupChat chat, QWidget* parent = nullptr);

    PeoplePicker& picker() const { return *picker_; }

protected:
    void confirm() override;

private:
    GroupChats& chats_;
    const GroupChat chat_;
    PeoplePicker* picker_;
};

class GroupChatRenameSheet : public GroupChatSheet {
    Q_OBJECT

public:
    GroupChatRenameSheet(GroupChats& chats, GroupChat chat, QWidget* parent = nullptr);

    QLineEdit& nameField() const { return *name_; }

protected:
    void confirm() override;

private:
    GroupChats& chats_;
    const GroupChat chat_;
    QLineEdit* name_;
};

} // namespace velmorin
