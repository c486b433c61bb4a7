#pragma once
// Account matters in the member's ordinary windows: the main window's sheet for a waiting buddy
// request and for a notice from the operators, and the IM window's strip for a blocked member.
#include "protocol/records/members/buddy_request.hpp"

#include <QDialog>
#include <QWidget>

#include <string>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace velmorin {

class BuddyList;
class Operators;

// Asks about the first waiting request. It closes only by an answer: the answer takes the request
// off the list at once, and the main window then shows the next one or nothing. Escape answers as
// "Deny" does; closed any other way (the main window taking it down), it answers nothing.
class BuddyRequestSheet : public QDialog {
    Q_OBJECT

public:
    explicit BuddyRequestSheet(BuddyList& buddies, QWidget* parent = nullptr);

    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showWaiting();

    BuddyList& buddies_;
    QLabel* waiting_;
    QPushButton* deny_ = nullptr;
};

// Closing it in any way clears the notice; the main window does that when the sheet finishes.
class OperatorNoticeSheet : public QDialog {
    Q_OBJECT

public:
    explicit OperatorNoticeSheet(Operators& operators, QWidget* parent = nullptr);
};

class BlockedBanner : public QWidget {
    Q_OBJECT

public:
    BlockedBanner(BuddyList& buddies, std::string name, QWidget* parent = nullptr);

    void setName(std::string name);

private:
    BuddyList& buddies_;
    std::string name_;
    QLabel* text_;
};

} // namespace velmorin
