// The server's pushes of the buddy list, presence, profiles, the member's devices and account
// settings. Most replace one observed value; presence, buddy requests, devices and a declined buddy
// request compare the new state with the old.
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

void ChatClient::apply(const server::Buddies& message) {
    Buddies buddies;
    for (const Presence& presence : message.list) {
        // A later entry under the same key wins.
        buddies.insert_or_assign(unicode::lowercased(presence.name), presence);
    }
    setBuddies(buddies);
    for (const Presence& presence : message.list) {
        if (presence.number) {
            remember(presence.name, *presence.number);
        }
    }
}

void ChatClient::apply(const server::BuddyGroups& message) { setGroups(message.list); }

void ChatClient::apply(const server::PresenceMessage& message) {
    const Presence& buddy = message.buddy;
    const std::string key = unicode::lowercased(buddy.name);
    if (buddy.number) {
        remember(buddy.name, *buddy.number);
    }
    const auto known = buddies_.find(key);
    const bool wasOff = known == buddies_.end() || known->second.status == Status::offline;
    Buddies buddies = buddies_;
    buddies.insert_or_assign(key, buddy);
    setBuddies(buddies);
    const bool isOff = buddy.status == Status::offline;
    if (wasOff && !isOff) {
        environment_.services.sounds->play(SoundEvent::doorOpen);
    } else if (!wasOff && isOff) {
        environment_.services.sounds->play(SoundEvent::doorClose);
    }
}

void ChatClient::apply(const server::ProfileMessage& message) {
    Profiles profiles = profiles_;
    profiles.insert_or_assign(unicode::lowercased(message.info.name), message.info);
    profiles.insert_or_assign(std::to_string(message.info.number), message.info);
    setProfiles(profiles);
}

void ChatClient::apply(const server::Blocked& message) { setBlocked(message.list); }

void ChatClient::apply(const server::BuddyRequests& message) {
    std::set<int64_t> known;
    for (const BuddyRequest& request : buddyRequests_) {
        known.insert(request.number);
    }
    const bool hasNew = std::any_of(message.list.begin(), message.list.end(),
                                    [&](const BuddyRequest& request) { return !known.contains(request.number); });
    setBuddyRequests(message.list);
    if (hasNew) {
        environment_.services.sounds->play(SoundEvent::imReceived);
    }
}

void ChatClient::apply(const server::BuddyRequestAnswered& message) {
    Log::session().info(message.name + " " + (message.accepted ? "accepted" : "declined") + " our buddy request");
    if (message.accepted) {
        return;
    }
    Buddies buddies = buddies_;
    buddies.erase(unicode::lowercased(message.name));
    setBuddies(buddies);
    std::vector<BuddyGroup> groups = groups_;
    for (BuddyGroup& group : groups) {
        std::erase_if(group.members,
                      [&](const std::string& member) { return unicode::caseInsensitiveEqual(member, message.name); });
    }
    setGroups(groups);
    setLastError(message.name + " didn't accept your buddy request.");
}

void ChatClient::apply(const server::Devices& message) {
    // The first list after signing on names every device, none of them new.
    if (!devices_.empty()) {
        std::set<std::string> known;
        for (const Device& device : devices_) {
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

void ChatClient::apply(const server::Stats& message) { assign(stats_, std::optional(message.current), &ChatClient::statsChanged); }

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

void ChatClient::apply(const server::HostMessageMessage& message) {
    const std::string key = unicode::lowercased(message.member);
    const auto chat = hostChats_.find(key);
    // Only an inbox conversation the operators have open grows.
    if (chat == hostChats_.end()) {
        return;
    }
    const bool seen = std::any_of(chat->second.begin(), chat->second.end(),
                                  [&](const HostMessage& held) { return held.id == message.message.id; });
    if (seen) {
        return;
    }
    HostChats chats = hostChats_;
    chats[key].push_back(message.message);
    setHostChats(chats);
}

void ChatClient::apply(const server::Host& message) {
    setHost(HostAccount{.name = message.name, .number = message.number});
}

void ChatClient::apply(const server::AdminWaiting& message) {
    setAdminWaiting(AdminWaiting{.reports = message.reports,
                                 .pictures = message.pictures,
                                 .inbox = message.inbox.value_or(0),
                                 .gallery = message.gallery.value_or(0)});
}

void ChatClient::apply(const server::FirstSignOn& message) {
    if (openRoomWindow_) {
        join(std::string(lobby));
        const WindowOpener open = openRoomWindow_;
        open(std::string(lobby));
    }
    setFirstSignOnInterests(message.interests);
}

} // namespace velmorin
