#pragma once
// The main window's account sheets: a buddy request waiting for an answer, and a notice from the
// operators.
#include <QDialog>

namespace velmorin {

class BuddyList;
class Operators;

class BuddyRequestSheet : public QDialog {
    Q_OBJECT

public:
    // Asks about the first waiting request.
    BuddyRequestSheet(BuddyList& buddies, QWidget* parent = nullptr);
};

class OperatorNoticeSheet : public QDialog {
    Q_OBJECT

public:
    OperatorNoticeSheet(Operators& operators, QWidget* parent = nullptr);
};

} // namespace velmorin
