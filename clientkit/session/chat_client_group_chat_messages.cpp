// What the server says about group chats and live alerts: the list of chats and invitations, one
// chat's changes, history pages, typing, and a buddy going live.
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"

#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <chrono>

namespace velmorin {
namespace {

// Server messages become changed copies of the chats, lines, invitations, typers and alerts, which
// go to their setters. The full list replaces the chats and invitations first, and then decides
// which kept lines are refreshed and which are dropped. Later messages change one chat at a time,
// and new lines and history pages pass through the shared log, merge and read steps. A buddy going
// live adds an alert that its own timer takes away.
constexpr std::string_view groupChatLogsKey = "transcripts.groupChats";
// 900 seconds is 15 minutes; newer alerts can push one out sooner.
constexpr std::chrono::seconds liveAlertLifetime{900};
constexpr std::size_t liveAlertsShown = 3;

// Works on its own copy, so the current list can be passed in and the result handed to the setter.
// An id with no invitation changes nothing.
std::vector<GroupChatInvite> withoutChat(std::vector<GroupChatInvite> invites, const std::string& id) {
    std::erase_if(invites, [&](const GroupChatInvite& invite) { return invite.id() == id; });
    return invites;
}

} // namespace

void ChatClient::apply(const server::GroupChats& message) {
    GroupChats chats;
    for (const GroupChat& chat : message.list) {
        // If the list names an id twice, the later entry wins.
        chats.insert_or_assign(chat.id, chat);
    }
    setGroupChats(chats);
    std::vector<GroupChatInvite> invites;
    for (const GroupChat& chat : message.invitations) {
        // The list does not say who invited, so the inviter stays empty, unlike in an invitation
        // that arrives by itself.
        invites.push_back(GroupChatInvite{.chat = chat, .from = std::nullopt});
    }
    setGroupChatInvites(invites);

    // The ids are collected first because the loop below replaces groupChatLines, which must not
    // happen while it is being walked.
    std::vector<std::string> loaded;
    for (const auto& [id, lines] : values_.groupChatLines) {
        loaded.push_back(id);
    }
    for (const std::string& id : loaded) {
        if (values_.groupChats.contains(id)) {
            loadGroupChatHistory(id);
        } else {
            Conversations lines = values_.groupChatLines;
            lines.erase(id);
            setGroupChatLines(lines);
        }
    }
    // The unread lines of chats not open here still belong in the chat logs.
    if (defaults_.flag(groupChatLogsKey).value_or(false)) {
        for (const GroupChat& chat : message.list) {
            // Loaded chats were asked for above. The answer for these finds no entry in
            // groupChatLines, so it goes to the log without being merged.
            if (chat.unread.value_or(0) > 0 && !values_.groupChatLines.contains(chat.id)) {
                send(client::GetGroupChatHistory{.chat = chat.id});
            }
        }
    }
}

void ChatClient::apply(const server::GroupChatState& message) {
    const GroupChat& chat = message.chat;
    // Compared before the new chat is stored, while the old name is still known.
    if (const auto known = values_.groupChats.find(chat.id); known != values_.groupChats.end() && known->second.name != chat.name) {
        environment_.services.transcripts->renameGroupChat(values_.screenName, chat.id, known->second.name, chat.name);
    }
    GroupChats chats = values_.groupChats;
    chats.insert_or_assign(chat.id, chat);
    setGroupChats(chats);
    // A chat whose state arrives is no longer waiting for an answer, so its invitation goes.
    setGroupChatInvites(withoutChat(values_.groupChatInvites, chat.id));
}

void ChatClient::apply(const server::GroupChatMessageMessage& message) { receivedGroupChatLine(message.message); }

void ChatClient::apply(const server::GroupChatInvite& message) {
    // A repeated invitation to the same chat takes the place of the earlier one.
    std::vector<GroupChatInvite> invites = withoutChat(values_.groupChatInvites, message.chat.id);
    invites.push_back(GroupChatInvite{.chat = message.chat, .from = message.from});
    setGroupChatInvites(invites);
    environment_.services.sounds->play(SoundEvent::imReceived);
}

void ChatClient::apply(const server::GroupChatLeft& message) {
    GroupChats chats = values_.groupChats;
    chats.erase(message.chat);
    setGroupChats(chats);
    Conversations lines = values_.groupChatLines;
    // With the entry gone, a history page still on its way is not merged and does not bring the
    // lines back.
    lines.erase(message.chat);
    setGroupChatLines(lines);
    setGroupChatInvites(withoutChat(values_.groupChatInvites, message.chat));
}

void ChatClient::apply(const server::GroupChatHistory& message) {
    logGroupChat(message.chat, message.messages);
    // The lines may have been dropped since the page was asked for. The merge comes before the
    // read mark so that the mark covers the new page.
    if (values_.groupChatLines.contains(message.chat)) {
        mergeGroupChatLines(message.chat, message.messages);
        markGroupChatRead(message.chat);
    }
}

void ChatClient::apply(const server::GroupChatTyping& message) {
    GroupChatTypers typers = values_.groupChatTypers;
    if (message.isTyping) {
        typers[message.chat].insert(message.from);
    } else if (const auto typing = typers.find(message.chat); typing != typers.end()) {
        // Looked up rather than indexed, so a stop for a chat without typers adds no empty entry.
        typing->second.erase(message.from);
    }
    setGroupChatTypers(typers);
}

void ChatClient::apply(const server::BuddyLive& message) {
    buddyList_->remember(message.name, message.number);
    // Only a stored false turns the alerts off; an unset flag leaves them on. The buddy's number
    // is remembered either way.
    if (defaults_.flag(liveAlertsKey) == false) {
        return;
    }
    std::vector<LiveAlert> alerts = values_.liveAlerts;
    // One alert for each name, whatever its case: the old one goes and the new one joins at the
    // end as the newest.
    std::erase_if(alerts, [&](const LiveAlert& alert) { return unicode::caseInsensitiveEqual(alert.name, message.name); });
    const LiveAlert alert = LiveAlert::make(message.name, message.activity);
    alerts.push_back(alert);
    if (alerts.size() > liveAlertsShown) {
        // Drops the oldest from the front: with four alerts, the end less three leaves out just
        // the first.
        alerts.erase(alerts.begin(), alerts.end() - liveAlertsShown);
    }
    setLiveAlerts(alerts);
    environment_.services.sounds->play(SoundEvent::doorOpen);
    if (ClientPlatform* platform = Platform::current()) {
        platform->requestAttention();
    }

    // Expiries that have run are dropped here rather than inside their own callback.
    std::erase_if(liveAlertExpiries_, [](const auto& entry) { return !entry.second->isActive(); });
    // Kept by alert id, so each timer ends its own alert; a timer already under that id is
    // replaced.
    std::unique_ptr<Timer>& expiry = liveAlertExpiries_[alert.id];
    expiry = timers_.make();
    expiry->start(liveAlertLifetime, [this, id = alert.id] {
        std::vector<LiveAlert> alerts = values_.liveAlerts;
        // An alert that was pushed out or replaced earlier is simply not found here.
        std::erase_if(alerts, [&](const LiveAlert& shown) { return shown.id == id; });
        setLiveAlerts(alerts);
    });
}

} // namespace velmorin
