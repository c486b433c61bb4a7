/*
 * Keeps the member's own account state in step with the server. Each apply() overload here takes
 * one kind of pushed message and hands its content to the setters, which write state_ together
 * with the signal that belongs to the field. Invisibility and the icon take a longer path, since
 * the outside networks are told of them as well. A new device or a warning also leaves a notice
 * and plays the alert sound. The lifetimes() table says for each field how long its value lasts.
 */
#include "clientkit/session/models/account.hpp"

#include "clientkit/platform/idle_source.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/records/record_texts.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <QUrl>

#include <algorithm>
#include <set>

namespace velmorin {
namespace {

std::string newDeviceText(const Device& device) {
    return "Also signed on from " + shown(device) +
           " just now. If that wasn't you, sign it off and change your password.";
}

} // namespace

Account::Account(ChatClient& session, UserDefaults& defaults, Timers& timers, IdleSource* idle,
                 std::shared_ptr<SoundPlayer> sounds, std::shared_ptr<OutsideNetworksLink> networks,
                 QObject* parent)
    : QObject(parent), session_(session), defaults_(defaults), timers_(timers), idle_(idle),
      sounds_(std::move(sounds)), networks_(std::move(networks)) {}

Account::~Account() = default;

// Pairs each field of AccountState with the period its value belongs to and the method that
// announces its change; a new field needs a row here too. Two rows differ from the rest: invisible
// names invisibleEnded, so that the outside networks hear of the end as well as the windows, and
// firstSignOnAnswered has no signal, so Account is spelled out because nullptr gives no class to
// deduce.
const std::vector<Lived<Account>>& Account::lifetimes() {
    static const std::vector<Lived<Account>> table{
        // The name stays after a sign-off, so the same account coming back is known as itself.
        lived<&State::screenName>(Lifetime::account, &Account::screenNameChanged),
        lived<&State::accountNumber>(Lifetime::signOn, &Account::accountNumberChanged),
        lived<&State::myAvatar>(Lifetime::account, &Account::myAvatarChanged),
        lived<&State::myStatus>(Lifetime::signOn, &Account::myStatusChanged),
        lived<&State::myAwayMessage>(Lifetime::signOn, &Account::myAwayMessageChanged),
        lived<&State::myActivity>(Lifetime::installation, &Account::myActivityChanged),
        lived<&State::myAppActivity>(Lifetime::signOn, &Account::myAppActivityChanged),
        lived<&State::myCustomStatus>(Lifetime::signOn, &Account::myCustomStatusChanged),
        lived<&State::invisible>(Lifetime::signOn, &Account::invisibleEnded),
        lived<&State::visibleTo>(Lifetime::signOn, &Account::visibleToChanged),
        lived<&State::isIdle>(Lifetime::signOn, &Account::isIdleChanged),
        lived<&State::myIcon>(Lifetime::signOn, &Account::myIconChanged),
        lived<&State::devices>(Lifetime::signOn, &Account::devicesChanged),
        lived<&State::newDeviceNotice>(Lifetime::signOn, &Account::newDeviceNoticeChanged),
        lived<&State::twoFactor>(Lifetime::signOn, &Account::twoFactorChanged),
        lived<&State::recoveryCodeToShow>(Lifetime::signOn, &Account::recoveryCodeToShowChanged),
        lived<&State::recoveryNeeded>(Lifetime::signOn, &Account::recoveryNeededChanged),
        lived<&State::classicPassword>(Lifetime::signOn, &Account::classicPasswordChanged),
        lived<&State::myInvites>(Lifetime::signOn, &Account::myInvitesChanged),
        lived<&State::myWarning>(Lifetime::signOn, &Account::myWarningChanged),
        lived<&State::warningNotice>(Lifetime::account, &Account::warningNoticeChanged),
        lived<&State::firstSignOnInterests>(Lifetime::account, &Account::firstSignOnInterestsChanged),
        lived<&State::firstSignOnAnswered, Account>(Lifetime::signOn, nullptr),
    };
    return table;
}

bool Account::needsCode() const {
    // False also while twoFactor is empty, so before the server has reported it the answer is the
    // same as for "off".
    return state_.twoFactor && state_.twoFactor->on;
}

std::optional<std::string> Account::myIconURL() const {
    if (!state_.myIcon) {
        return std::nullopt;
    }
    return state_.myIcon->url ? state_.myIcon->url : state_.myIcon->previewURL;
}

void Account::setInvisible(bool value) {
    // An unchanged value stops here, so the outside networks hear of real changes only, unlike
    // setMyIcon, which tells them on every write.
    if (state_.invisible == value) {
        return;
    }
    // Written before the call below, which reads state_.invisible to tell the networks.
    state_.invisible = value;
    invisibleEnded();
}

// Shared by setInvisible and the lifetimes() table. It passes on the stored value, not a fixed
// false, so it serves for turning invisible as well as for becoming visible again.
void Account::invisibleEnded() {
    emit invisibleChanged();
    networks_->setVelmorinInvisible(state_.invisible);
}

void Account::setMyIcon(const std::optional<MediaInfo>& value) {
    assign(&State::myIcon, value, &Account::myIconChanged);
    // Stays empty when there is no icon, no full address or an unusable one; the preview that
    // myIconURL() falls back on is not offered to the networks.
    std::optional<std::string> address;
    if (state_.myIcon && state_.myIcon->url) {
        const QUrl url(QString::fromStdString(*state_.myIcon->url), QUrl::StrictMode);
        // A relative address such as "/icons/7.png" parses as valid but has no scheme, so it is
        // held back: it means nothing outside its own server.
        if (url.isValid() && !url.scheme().isEmpty()) {
            address = *state_.myIcon->url;
        }
    }
    networks_->setVelmorinIcon(address);
}

void Account::apply(const server::Devices& message) {
    // The first list after signing on names every device, none of them new.
    if (!state_.devices.empty()) {
        // Only the list before this one counts as known, so a device that dropped out of it and
        // comes back is announced again.
        std::set<std::string> known;
        for (const Device& device : state_.devices) {
            known.insert(device.id);
        }
        // Searched from the end, so the last unknown device is taken as the newest and one message
        // gives at most one notice. With a and b known and a, b, c, d arriving, d is named, c is
        // not, and the alert plays once.
        const auto newest =
            std::find_if(message.list.rbegin(), message.list.rend(), [&](const Device& device) {
                // The entry marked as current is passed over even when its id is new: the member
                // needs no notice of the device in hand.
                return !known.contains(device.id) && device.current != true;
            });
        if (newest != message.list.rend()) {
            setNewDeviceNotice(newDeviceText(*newest));
            sounds_->play(SoundEvent::alert);
        }
    }
    // Stored last, because the comparison above needs the old list. An empty list stored here
    // makes the next one count as a first list, without a notice.
    setDevices(message.list);
}

void Account::apply(const server::TwoFactor& message) {
    setTwoFactor(TwoFactorInfo{.on = message.on, .devices = message.devices});
}

void Account::apply(const server::ClassicPassword& message) {
    // The whole record is replaced; a missing creation time stays missing and does not become
    // 1970.
    setClassicPassword(ClassicPasswordInfo{
        .made = message.made ? std::optional<Date>(dateFromMilliseconds(*message.made)) : std::nullopt,
        .password = message.password,
        .tocPort = message.tocPort,
        .oscarPort = message.oscarPort,
        .ymsgPort = message.ymsgPort,
        .msnpPort = message.msnpPort,
    });
}

void Account::apply(const server::Invisibility& message) {
    setInvisible(message.invisible);
    storeVisibleTo(message.visibleTo);
}

void Account::apply(const server::MyInvites& message) {
    setMyInvites(message);
}

void Account::apply(const server::CustomStatusMessage& message) {
    setMyCustomStatus(message.status);
}

void Account::apply(const server::AppActivity& message) {
    setMyAppActivity(message.activity);
}

void Account::apply(const server::Icon& message) {
    setMyIcon(message.media);
}

// A code that has just arrived ends the need for one, so both fields change together.
void Account::apply(const server::RecoveryCode& message) {
    setRecoveryCodeToShow(message.code);
    setRecoveryNeeded(false);
}

// Unlike a plain WarningLevel message, which changes the number silently, this one also tells the
// member who warned them. The notice is kept for the account and the level for the sign-on, so the
// two do not end together.
void Account::apply(const server::Warned& message) {
    setMyWarning(message.level);
    setWarningNotice(IMRules::warningNotice(utf8Of(message.by), message.level));
    sounds_->play(SoundEvent::alert);
}

void Account::apply(const server::WarningLevel& message) {
    setMyWarning(message.level);
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_account.cpp"
