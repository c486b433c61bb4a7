#pragma once
// The sheet in which the member edits their own profile and changes their screen name. It fills
// itself once from the member's profile (asking for a fresh copy as it opens); a rename keeps it open
// and says how it went, a save closes it when the server took it.
#include "app/people/edit_profile_rules.hpp"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmorin {

class ExactPlainTextEdit;
class Account;
class BuddyList;
class CountryPicker;

class EditProfileSheet : public QDialog {
    Q_OBJECT

public:
    using Clock = std::function<Date()>;

    EditProfileSheet(Account& account, BuddyList& buddyList, QWidget* parent = nullptr, Clock now = {});

    void rename();
    void save();
    // Fills the form from the profile, once per opening.
    void fill(const Profile* profile);
    EditProfileRules::Form form() const;
    bool loaded() const { return loaded_; }

    // A dialog that shows gives its first field the keys with its text selected: the keys start after
    // the screen name instead, which a key pressed at once would otherwise replace.
    void setVisible(bool visible) override;

private:
    const Profile* myProfile() const;
    void update();

    Account& account_;
    BuddyList& buddyList_;
    Clock now_;
    bool loaded_ = false;
    bool renaming_ = false;
    bool saving_ = false;
    QLineEdit* newName_;
    QPushButton* renameButton_;
    QLabel* renameNotYet_;
    QLabel* renameMessage_;
    QLineEdit* location_;
    CountryPicker* country_;
    QLineEdit* interests_;
    QCheckBox* showLastSeen_;
    QCheckBox* searchable_;
    QCheckBox* randomChat_;
    QCheckBox* hideFormerNames_;
    QFormLayout* form_;
    QWidget* badgeRow_;
    QComboBox* badgeDays_;
    ExactPlainTextEdit* about_;
    QLabel* aboutCount_;
    QLabel* error_;
    QPushButton* saveButton_;
    QLabel* saveNotYet_;
};

} // namespace velmorin
