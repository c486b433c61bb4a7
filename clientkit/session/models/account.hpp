#pragma once
// The member's own account as this session knows it: the screen name and number, the member's own
// status, figure, icon and activity, who may see an invisible member, the devices signed on and the
// notice of a new one, the account's security (two-factor, recovery code, classic password), the
// invite codes, the warning level, and the interests asked on the first sign-on. Applies the
// server's pushes of these, saves the member's profile and privacy settings, sends the member's own
// status, avatar and icon, and watches for the member going idle.
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/records/answer.hpp"
#include "clientkit/session/records/classic_password_info.hpp"
#include "clientkit/session/records/refusal_done.hpp"
#include "clientkit/session/records/two_factor.hpp"
#include "clientkit/session/session_state.hpp"
#include "crypto/bytes.hpp"
#include "protocol/records/devices/device.hpp"
#include "protocol/records/media/media_info.hpp"
#include "protocol/records/members/buddy_summary.hpp"
#include "protocol/records/members/message_policy.hpp"
#include "protocol/records/presence.hpp"
#include "protocol/records/sentence.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmorin {

class ChatClient;
class IdleSource;
class OutsideNetworksLink;
class SoundPlayer;
class Timer;
class Timers;
class UserDefaults;
namespace server {
struct AppActivity;
struct ClassicPassword;
struct CustomStatusMessage;
struct Devices;
struct Icon;
struct Invisibility;
struct MyInvites;
struct MyPresence;
struct RecoveryCode;
struct TwoFactor;
struct Warned;
struct WarningLevel;
} // namespace server

struct AccountState {
    std::string screenName{};
    std::optional<int64_t> accountNumber{};
    std::string myAvatar = "\U0001F642";
    Status myStatus = Status::online;
    std::optional<std::string> myAwayMessage{};
    // What this computer reports the member doing, kept across sessions.
    std::optional<Activity> myActivity{};
    // What an app reports the member doing.
    std::optional<Activity> myAppActivity{};
    std::optional<CustomStatus> myCustomStatus{};
    bool invisible = false;
    Keeping::ReplacedWhole<std::vector<BuddySummary>> visibleTo{};
    bool isIdle{};
    std::optional<MediaInfo> myIcon{};
    Keeping::ReplacedWhole<std::vector<Device>> devices{};
    std::optional<std::string> newDeviceNotice{};
    std::optional<TwoFactorInfo> twoFactor{};
    std::optional<std::string> recoveryCodeToShow{};
    bool recoveryNeeded{};
    std::optional<ClassicPasswordInfo> classicPassword{};
    std::optional<MyInvites> myInvites{};
    int64_t myWarning{};
    std::optional<Sentence> warningNotice{};
    std::optional<Interests> firstSignOnInterests{};
    // This sign-on's newcomer answered the interests sheet: a reconnect's first sign-on offers no more.
    bool firstSignOnAnswered{};

    bool operator==(const AccountState&) const = default;
};

class Account : public QObject, public StateHolder<Account, AccountState> {
    Q_OBJECT
    Q_PROPERTY(std::string screenName READ screenName NOTIFY screenNameChanged)
    Q_PROPERTY(std::optional<int64_t> accountNumber READ accountNumber NOTIFY accountNumberChanged)
    Q_PROPERTY(std::string myAvatar READ myAvatar NOTIFY myAvatarChanged)
    Q_PROPERTY(Status myStatus READ myStatus NOTIFY myStatusChanged)
    Q_PROPERTY(std::optional<std::string> myAwayMessage READ myAwayMessage NOTIFY myAwayMessageChanged)
    Q_PROPERTY(std::optional<Activity> myActivity READ myActivity NOTIFY myActivityChanged)
    Q_PROPERTY(std::optional<Activity> myAppActivity READ myAppActivity NOTIFY myAppActivityChanged)
    Q_PROPERTY(std::optional<CustomStatus> myCustomStatus READ myCustomStatus NOTIFY myCustomStatusChanged)
    Q_PROPERTY(bool invisible READ invisible NOTIFY invisibleChanged)
    Q_PROPERTY(std::vector<BuddySummary> visibleTo READ visibleTo NOTIFY visibleToChanged)
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY isIdleChanged)
    Q_PROPERTY(std::optional<MediaInfo> myIcon READ myIcon NOTIFY myIconChanged)
    Q_PROPERTY(std::vector<Device> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(std::optional<std::string> newDeviceNotice READ newDeviceNotice NOTIFY newDeviceNoticeChanged)
    Q_PROPERTY(std::optional<TwoFactorInfo> twoFactor READ twoFactor NOTIFY twoFactorChanged)
    Q_PROPERTY(std::optional<std::string> recoveryCodeToShow READ recoveryCodeToShow NOTIFY
                   recoveryCodeToShowChanged)
    Q_PROPERTY(bool recoveryNeeded READ recoveryNeeded NOTIFY recoveryNeededChanged)
    Q_PROPERTY(
        std::optional<ClassicPasswordInfo> classicPassword READ classicPassword NOTIFY classicPasswordChanged)
    Q_PROPERTY(std::optional<MyInvites> myInvites READ myInvites NOTIFY myInvitesChanged)
    Q_PROPERTY(int64_t myWarning READ myWarning NOTIFY myWarningChanged)
    Q_PROPERTY(std::optional<Sentence> warningNotice READ warningNotice NOTIFY warningNoticeChanged)
    Q_PROPERTY(std::optional<Interests> firstSignOnInterests READ firstSignOnInterests NOTIFY
                   firstSignOnInterestsChanged)

public:
    // `idle`: the member's idle time; the system's when absent.
    Account(ChatClient& session, UserDefaults& defaults, Timers& timers, IdleSource* idle,
            std::shared_ptr<SoundPlayer> sounds, std::shared_ptr<OutsideNetworksLink> networks,
            QObject* parent = nullptr);
    ~Account() override;

    static const std::vector<Lived<Account>>& lifetimes();

    const std::string& screenName() const { return state_.screenName; }
    std::optional<int64_t> accountNumber() const { return state_.accountNumber; }
    const std::string& myAvatar() const { return state_.myAvatar; }
    Status myStatus() const { return state_.myStatus; }
    const std::optional<std::string>& myAwayMessage() const { return state_.myAwayMessage; }
    const std::optional<Activity>& myActivity() const { return state_.myActivity; }
    const std::optional<Activity>& myAppActivity() const { return state_.myAppActivity; }
    const std::optional<CustomStatus>& myCustomStatus() const { return state_.myCustomStatus; }
    bool invisible() const { return state_.invisible; }
    const std::vector<BuddySummary>& visibleTo() const { return state_.visibleTo; }
    bool isIdle() const { return state_.isIdle; }
    const std::optional<MediaInfo>& myIcon() const { return state_.myIcon; }
    const std::vector<Device>& devices() const { return state_.devices; }
    const std::optional<std::string>& newDeviceNotice() const { return state_.newDeviceNotice; }
    const std::optional<TwoFactorInfo>& twoFactor() const { return state_.twoFactor; }
    const std::optional<std::string>& recoveryCodeToShow() const { return state_.recoveryCodeToShow; }
    bool recoveryNeeded() const { return state_.recoveryNeeded; }
    const std::optional<ClassicPasswordInfo>& classicPassword() const { return state_.classicPassword; }
    const std::optional<MyInvites>& myInvites() const { return state_.myInvites; }
    int64_t myWarning() const { return state_.myWarning; }
    const std::optional<Sentence>& warningNotice() const { return state_.warningNotice; }
    const std::optional<Interests>& firstSignOnInterests() const { return state_.firstSignOnInterests; }

    // Whether signing in to the account needs a code from a second factor.
    bool needsCode() const;
    // The icon's address, or its preview's when it has none.
    std::optional<std::string> myIconURL() const;

    // What the profile editor saves; the privacy settings travel apart (savePrivacy).
    struct ProfileDraft {
        std::string about;
        std::string location;
        std::vector<std::string> interests;
        bool hideLastSeen = false;
        bool searchable = false;
        bool randomChat = false;
        bool hideFormerNames = false;
        std::optional<std::string> country;
        std::optional<int64_t> newBadgeDays;
    };

    // The saved profile arrives as an ordinary message, which stores it (account_requests.cpp).
    void saveProfile(const ProfileDraft& profile, RefusalDone done);
    void savePrivacy(MessagePolicy messagesFrom, bool requireAuthorization, RefusalDone done);
    // The interests alone, untagged: no answer is awaited (the newcomer's interests sheet).
    void saveInterests(const std::vector<std::string>& interests);

    void apply(const server::Devices& message);
    void apply(const server::TwoFactor& message);
    void apply(const server::ClassicPassword& message);
    void apply(const server::Invisibility& message);
    void apply(const server::MyInvites& message);
    void apply(const server::CustomStatusMessage& message);
    void apply(const server::AppActivity& message);
    void apply(const server::Icon& message);
    void apply(const server::RecoveryCode& message);
    void apply(const server::Warned& message);
    void apply(const server::WarningLevel& message);
    void apply(const server::MyPresence& message);

    // The member's own status, presence, avatar and icon, and the idle watch (account_status_requests.cpp,
    // account_icon_requests.cpp).
    static constexpr std::size_t awayMessageLimit = 1000;
    // The minutes without input after which the member turns idle; 0: never.
    static constexpr std::string_view idleMinutesKey = "idle.minutes";
    static constexpr std::string_view unreadablePictureText = "That file isn't a picture Velmorin can read.";
    // Absent: back to available.
    void setAway(const std::optional<std::string>& message);
    void setCustomStatus(const std::optional<CustomStatus>& status);
    // The member's choice of invisibility, sent to a server that offers it; setInvisible() only stores
    // what the server reported.
    void requestInvisible(bool invisible);
    bool isVisibleTo(const std::string& name) const;
    // Changes nothing before the server's answer.
    void setVisibleTo(const std::string& name, bool visible, RefusalDone done = {});
    void setAvatar(const std::string& avatar);
    // The member's own presence as the server reports it.
    void applyMyPresence(const Presence& presence);
    // (Re)starts the idle watch: every 20 s it turns the member idle after idleMinutesKey minutes
    // without input, and back when input returns. The session's connection tear-down stops it.
    void watchForIdle();
    void stopIdleWatch();
    // Prepares, uploads and sets the buddy icon; `prepared` makes the bytes or throws (a PictureProblem
    // names what is wrong). Problems of preparing are also noted for the operators.
    void useIcon(const std::function<crypto::Bytes()>& prepared, RefusalDone done);
    // None clears the icon.
    void setIcon(const std::optional<std::string>& media, RefusalDone done = {});

    // The account's security and invite codes (account_security_requests.cpp, account_invite_requests.cpp).
    // Why a recovery code was not made: the sentence to show.
    struct RecoveryProblem {
        Sentence text;
    };
    using RecoveryCodeDone =
        std::function<void(const std::variant<std::string, RecoveryProblem>& codeOrProblem)>;
    using TwoFactorSetupDone = std::function<void(const Answer<TwoFactorSetup>& setup)>;
    static constexpr std::string_view accountDeletedText = "Your account has been deleted.";
    // Where the reminder to make a recovery code was last dismissed: seconds since 1970, as a number.
    static std::string recoveryNudgeKey(int64_t accountNumber);
    // Codes are typed by the member: blanks at their ends are dropped, and an empty optional code is
    // left out of the message. A confirmed change of password, deletion or end of sign-in codes
    // changes what the session signs on with at once.
    void changePassword(const std::string& current, const std::string& replacement,
                        const std::optional<std::string>& code, RefusalDone done);
    void changeScreenName(const std::string& name, RefusalDone done);
    void makeRecoveryCode(const std::string& password, const std::optional<std::string>& code,
                          RecoveryCodeDone done);
    void dismissRecoveryNudge();
    void getClassicPassword();
    void makeClassicPassword(const std::string& password, const std::optional<std::string>& code,
                             RefusalDone done);
    void revokeClassicPassword();
    void deleteAccount(const std::string& password, const std::optional<std::string>& code, RefusalDone done);
    void loadTwoFactor();
    void startTwoFactor(const std::string& password, TwoFactorSetupDone done);
    void confirmTwoFactor(const std::string& code, RefusalDone done);
    void turnOffTwoFactor(const std::string& password, const std::string& code, RefusalDone done);
    void forgetDevice(const std::string& id);
    void signOffDevice(const Device& device);
    void loadInvites();
    // The new code arrives in myInvites(); `done` hears a refusal, or the lost connection.
    void createInvite(RefusalDone done);
    void cancelInvite(const std::string& code);

    // Changed by the session's sign-on, status and account flows; windows dismiss notices and codes
    // they have shown; the screenshot mode and tests fill the rest without a server.
    void setScreenName(const std::string& value) {
        assign(&State::screenName, value, &Account::screenNameChanged);
    }
    void setAccountNumber(std::optional<int64_t> value) {
        assign(&State::accountNumber, value, &Account::accountNumberChanged);
    }
    void setMyAvatar(const std::string& value) { assign(&State::myAvatar, value, &Account::myAvatarChanged); }
    void setMyStatus(Status value) { assign(&State::myStatus, value, &Account::myStatusChanged); }
    void setMyAwayMessage(const std::optional<std::string>& value) {
        assign(&State::myAwayMessage, value, &Account::myAwayMessageChanged);
    }
    void setMyActivity(const std::optional<Activity>& value) {
        assign(&State::myActivity, value, &Account::myActivityChanged);
    }
    void setMyAppActivity(const std::optional<Activity>& value) {
        assign(&State::myAppActivity, value, &Account::myAppActivityChanged);
    }
    void setMyCustomStatus(const std::optional<CustomStatus>& value) {
        assign(&State::myCustomStatus, value, &Account::myCustomStatusChanged);
    }
    // What the server reported; the outside networks follow.
    void setInvisible(bool value);
    void setIsIdle(bool value) { assign(&State::isIdle, value, &Account::isIdleChanged); }
    // The outside networks are told on every write: they may have missed an earlier one.
    void setMyIcon(const std::optional<MediaInfo>& value);
    void setDevices(const std::vector<Device>& value) {
        assign(&State::devices, value, &Account::devicesChanged);
    }
    void setNewDeviceNotice(const std::optional<std::string>& value) {
        assign(&State::newDeviceNotice, value, &Account::newDeviceNoticeChanged);
    }
    void setTwoFactor(const std::optional<TwoFactorInfo>& value) {
        assign(&State::twoFactor, value, &Account::twoFactorChanged);
    }
    void setRecoveryCodeToShow(const std::optional<std::string>& value) {
        assign(&State::recoveryCodeToShow, value, &Account::recoveryCodeToShowChanged);
    }
    void setRecoveryNeeded(bool value) {
        assign(&State::recoveryNeeded, value, &Account::recoveryNeededChanged);
    }
    void setClassicPassword(const std::optional<ClassicPasswordInfo>& value) {
        assign(&State::classicPassword, value, &Account::classicPasswordChanged);
    }
    void setMyInvites(const std::optional<MyInvites>& value) {
        assign(&State::myInvites, value, &Account::myInvitesChanged);
    }
    void setMyWarning(int64_t value) { assign(&State::myWarning, value, &Account::myWarningChanged); }
    void setWarningNotice(const std::optional<Sentence>& value) {
        assign(&State::warningNotice, value, &Account::warningNoticeChanged);
    }
    void setFirstSignOnInterests(const std::optional<Interests>& value) {
        assign(&State::firstSignOnInterests, value, &Account::firstSignOnInterestsChanged);
    }
    // The server's first sign-on: its interests are offered once a sign-on, until answered.
    void offerFirstSignOnInterests(const Interests& interests) {
        if (!state_.firstSignOnAnswered) {
            setFirstSignOnInterests(interests);
        }
    }
    // The newcomer answered (or dismissed) the sheet.
    void answerFirstSignOnInterests() {
        state_.firstSignOnAnswered = true;
        setFirstSignOnInterests(std::nullopt);
    }

signals:
    void screenNameChanged();
    void accountNumberChanged();
    void myAvatarChanged();
    void myStatusChanged();
    void myAwayMessageChanged();
    void myActivityChanged();
    void myAppActivityChanged();
    void myCustomStatusChanged();
    void invisibleChanged();
    void visibleToChanged();
    void isIdleChanged();
    void myIconChanged();
    void devicesChanged();
    void newDeviceNoticeChanged();
    void twoFactorChanged();
    void recoveryCodeToShowChanged();
    void recoveryNeededChanged();
    void classicPasswordChanged();
    void myInvitesChanged();
    void myWarningChanged();
    void warningNoticeChanged();
    void firstSignOnInterestsChanged();

private:
    friend struct SampleState;

    // The end of a sign-on makes the member visible again, on the outside networks too.
    void invisibleEnded();

    // Who may see an invisible member, as the server reported it; the idle watch's tick and check.
    void storeVisibleTo(const std::vector<BuddySummary>& value) {
        assign(&State::visibleTo, value, &Account::visibleToChanged);
    }
    void idleWatchTick();
    void idleCheck();
    IdleSource& idleSource();

    ChatClient& session_;
    UserDefaults& defaults_;
    Timers& timers_;
    IdleSource* idle_;
    std::shared_ptr<SoundPlayer> sounds_;
    std::shared_ptr<OutsideNetworksLink> networks_;
    std::unique_ptr<Timer> idleWatch_;
    std::unique_ptr<IdleSource> systemIdle_;
};

} // namespace velmorin
