#pragma once
// The "Privacy & Account" page of the settings window: who may send IMs and whether adding the member
// needs asking (both saved on the member's profile), the block list, the account with its sheets, and
// the sign-in codes and classic-client sections where the server offers them. It keeps no session
// data: everything comes from the session's models and goes through their requests.
#include "protocol/records/members/profile.hpp"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class Account;
class BuddyList;
class ClassicPasswordSection;
class ConnectionStatus;
class SettingsFooter;
class TwoFactorSection;

class PrivacySettingsPane : public QWidget {
    Q_OBJECT

public:
    struct Models {
        // The member's name, number and security requests; the privacy settings are saved through it.
        Account& account;
        // The block list, and the member's own profile that holds the privacy settings.
        BuddyList& buddyList;
        // Whether the member is signed on, what the server offers and the host classic clients reach.
        const ConnectionStatus& connection;
    };

    explicit PrivacySettingsPane(Models models, QWidget* parent = nullptr);

    // The sheet on show, if any.
    QDialog* sheet() const { return sheet_; }
    bool loaded() const { return loaded_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPrivacy(QVBoxLayout& column);
    void buildBlocked(QVBoxLayout& column);
    void buildAccount(QVBoxLayout& column);
    void refresh();
    // Copies the member's own profile into the controls, or asks for it.
    void load();
    void save();
    // The controls back to the choices the server holds, saving nothing.
    void showSaved();
    void present(QDialog* sheet);
    std::optional<Profile> mine() const;

    Models models_;
    QLabel* signedOff_;
    QWidget* form_;
    QGroupBox* privacy_ = nullptr;
    QComboBox* messagesFrom_ = nullptr;
    QCheckBox* requireAuthorization_ = nullptr;
    SettingsFooter* footer_ = nullptr;
    QLabel* signedOnAs_ = nullptr;
    QPushButton* recovery_ = nullptr;
    QWidget* twoFactorBlock_ = nullptr;
    TwoFactorSection* twoFactor_ = nullptr;
    QWidget* classicBlock_ = nullptr;
    ClassicPasswordSection* classic_ = nullptr;
    bool loaded_ = false;
    // The profile load() last saw: a change of it loads again.
    std::optional<Profile> seen_;
    QPointer<QDialog> sheet_;
};

} // namespace velmorin
