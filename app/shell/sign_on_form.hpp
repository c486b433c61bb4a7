#pragma once
// What the main window shows while signed off or connecting: sign on with a name or number and a
// password, or get a new screen name with an invite, plus the sign-in code when the server asks.
// The name, server, avatar and the two switches are kept in the settings; the rest starts afresh.
#include "app/shell/sign_on_rules.hpp"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmorin {

class ConnectionStatus;
class HeaderStrip;
class SessionControls;
class SentenceLabel;
class UserDefaults;

class SignOnForm : public QWidget {
    Q_OBJECT

public:
    enum class Mode { signOn, register_ };

    // The avatars offered, in order.
    static const std::vector<std::string>& avatars();
    // The server a new installation offers: the build's default, else "localhost".
    static std::string defaultServer();

    // What the form reads and asks of the session: the connection's state, and signing on, the last
    // error and the sign-in code.
    struct Models {
        const ConnectionStatus& connection;
        SessionControls& session;
    };

    SignOnForm(Models models, UserDefaults& defaults, Mode mode, QWidget* parent = nullptr);

    const SignOnFields& fields() const { return fields_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildAvatarPicker();
    QWidget* buildAgreement();
    void bindSettings();
    void fillSavedPassword();
    void pickAvatar(const std::string& avatar);
    void switchMode();
    void submit();
    // Return or Escape while the fields are locked.
    void lockedKey();
    void refresh();

    Models models_;
    UserDefaults& defaults_;
    SignOnFields fields_;
    // Counts the saved-password look-ups, so that only the latest one's answer fills the field.
    int passwordLookup_ = 0;

    HeaderStrip* header_ = nullptr;
    QLabel* avatarLabel_ = nullptr;
    std::vector<QToolButton*> avatarButtons_;
    // The face the buttons mark as chosen: a refresh that keeps it redraws none of them.
    std::optional<std::string> markedAvatar_;
    QLineEdit* name_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    QLineEdit* invite_ = nullptr;
    QCheckBox* agreed_ = nullptr;
    QLabel* rulesLinks_ = nullptr;
    QLineEdit* server_ = nullptr;
    QCheckBox* savePassword_ = nullptr;
    QCheckBox* encrypted_ = nullptr;
    QWidget* unencryptedWarning_ = nullptr;
    SentenceLabel* message_ = nullptr;
    SentenceLabel* notYet_ = nullptr;
    QPushButton* submit_ = nullptr;
    QLabel* modeLink_ = nullptr;
    QLabel* forgotLink_ = nullptr;
    std::vector<QWidget*> codeRow_;
    std::vector<QWidget*> registerRows_;
    bool placedKeys_ = false;
    // The member clicked a field locked while connecting: the form says why until it unlocks.
    bool triedLocked_ = false;
};

} // namespace velmorin
