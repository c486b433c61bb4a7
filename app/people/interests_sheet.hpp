#pragma once
// "What are you into?": the newcomer picks interests from the server's suggestions or types their
// own; every change of the choice looks again for members online who share them and offers the best
// five as buddies. Done saves the interests to the profile, Skip saves nothing.
#include "protocol/records/members/member_summary.hpp"

#include <QDialog>

#include <set>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace velmorin {

class Account;
class BuddyList;
class Operators;

class InterestsSheet : public QDialog {
    Q_OBJECT

public:
    InterestsSheet(BuddyList& buddyList, Account& account, Operators& operators,
                   std::vector<std::string> suggested, QWidget* parent = nullptr);

    void toggle(const std::string& interest);
    void addOwn();
    void findPeople();
    const std::vector<std::string>& chosen() const { return chosen_; }
    const std::vector<MemberSummary>& people() const { return people_; }

private:
    void showChips();
    // "Add" grey, and why, as what is typed and chosen allows.
    void showAddable();
    void showPeople();
    void done();

    BuddyList& buddyList_;
    Account& account_;
    Operators& operators_;
    std::vector<std::string> suggested_;
    std::vector<std::string> chosen_;
    std::vector<MemberSummary> people_;
    std::set<std::string> added_;
    QWidget* chips_;
    QLineEdit* own_;
    QPushButton* add_;
    QLabel* addNotYet_;
    QWidget* peopleArea_;
    QVBoxLayout* peopleColumn_;
    QPushButton* done_;
    QLabel* doneNotYet_;
};

} // namespace velmorin
