// The server's pushes of the member's devices and account settings, and a declined buddy request.
// Most replace one observed value; devices compare the new list with the old.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/records/record_texts.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <set>

namespace velmorin {
namespace {

constexpr std::string_view lobby = "The Lobby";

std::string newDeviceText(const Device& device) {
    return "Also signed on from " + shown(device) + " just now. If that wasn't you, sign it off and change your password.";
}

} // namespace

void ChatClient::apply(const server::BuddyRequestAnswered& message) {
    Log::session().info(message.name + " " + (message.accepted ? "accepted" : "declined") + " our buddy request");
    if (message.accepted) {
        return;
    }
    buddyList_->dropDeclined(message.name);
    setLastError(message.name + " didn't accept your buddy request.");
}

void ChatClient::apply(const server::Devices& message) {
    // The first list after signing on names every device, none of them new.
    if (!values_.devices.empty()) {
        std::set<std::string> known;
        for (const Device& device : values_.devices) {
            known.insert(device.id);
        }
        const auto newest = std::find_if(message.list.rbegin(), message.list.rend(), [&](const Device& device) {
            return !known.contains(device.id) && device.current != true;
        });
        if (newest != message.list.rend()) {
            setNewDeviceNotice(newDeviceText(*newest));
            environment_.services.sounds->play(SoundEvent::alert);
        }
    }
    setDevices(message.list);
}

void ChatClient::apply(const server::TwoFactor& message) {
    setTwoFactor(TwoFactorInfo{.on = message.on, .devices = message.devices});
}

void ChatClient::apply(const server::ClassicPassword& message) {
    setClassicPassword(ClassicPasswordInfo{
        .made = message.made ? std::optional<Date>(dateFromMilliseconds(*message.made)) : std::nullopt,
        .password = message.password,
        .tocPort = message.tocPort,
        .oscarPort = message.oscarPort,
        .ymsgPort = message.ymsgPort,
        .msnpPort = message.msnpPort,
    });
}

void ChatClient::apply(const server::Invisibility& message) {
    setInvisible(message.invisible);
    setVisibleTo(message.visibleTo);
}

void ChatClient::apply(const server::MyInvites& message) {
    setMyInvites(message);
}

void ChatClient::apply(const server::Stats& message) { assign(values_.stats, std::optional(message.current), &ChatClient::statsChanged); }

void ChatClient::apply(const server::CustomStatusMessage& message) { setMyCustomStatus(message.status); }

void ChatClient::apply(const server::AppActivity& message) { setMyAppActivity(message.activity); }

void ChatClient::apply(const server::MyPresence& message) { applyMyPresence(message.presence); }

void ChatClient::apply(const server::Icon& message) { setMyIcon(message.media); }

void ChatClient::apply(const server::AppearanceMessage& message) {
    environment_.services.appearance->received(message.appearance);
}

void ChatClient::apply(const server::LockerMessage& message) {
    environment_.services.locker->received(message.items, message.used, message.quota);
}

void ChatClient::apply(const server::GalleryShares& message) { environment_.services.locker->setShares(message.items); }

void ChatClient::apply(const server::FirstSignOn& message) {
    if (openRoomWindow_) {
        rooms_->join(std::string(lobby));
        const WindowOpener open = openRoomWindow_;
        open(std::string(lobby));
    }
    setFirstSignOnInterests(message.interests);
}

} // namespace velmorin
