/*
 * Puts chosen values into a ChatClient through its own state setter, its `assign` and its models,
 * keeping nothing here. A call to `assign` names the stored field, the new value and the change
 * signal that belongs to the field, so a setter added here has to pair the right two.
 */
#include "clientkit/session/sample_state.hpp"

#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/operators.hpp"

namespace velmorin {

void SampleState::holdRequests(ChatClient& client) {
    // Nothing here turns this off again.
    client.holdsRequests_ = true;
}

void SampleState::setState(ChatClient& client, ChatClient::State state) {
    client.setState(state);
}

void SampleState::setEncrypted(ChatClient& client, bool encrypted) {
    client.assign(client.values_.isEncrypted, encrypted, &ChatClient::isEncryptedChanged);
}

void SampleState::setStats(ChatClient& client, const std::optional<PublicStats>& stats) {
    client.assign(client.values_.stats, stats, &ChatClient::statsChanged);
}

void SampleState::setServerVersion(ChatClient& client, const std::string& version) {
    client.assign(client.values_.serverVersion, version, &ChatClient::serverVersionChanged);
}

void SampleState::setServerCapabilities(ChatClient& client, const std::vector<std::string>& words) {
    client.assign(client.values_.serverCapabilities, words, &ChatClient::serverCapabilitiesChanged);
}

void SampleState::setReconnect(ChatClient& client, const std::optional<std::string>& reason,
                               const std::optional<std::chrono::milliseconds>& in) {
    client.assign(client.values_.reconnectReason, reason, &ChatClient::reconnectReasonChanged);
    // What is stored is a moment on the session's timers, not a wait: with `now()` at 10 s and
    // `in` at 5000 ms it is 15 s. Without `in`, an earlier moment is cleared.
    const auto at = in ? std::optional<Timers::Duration>(client.timers_.now() + *in) : std::nullopt;
    client.assign(client.values_.nextReconnectAt, at, &ChatClient::nextReconnectAtChanged);
}

void SampleState::setVisibleTo(ChatClient& client, const std::vector<BuddySummary>& members) {
    client.account().storeVisibleTo(members);
}

void SampleState::setGroupChats(ChatClient& client, const GroupChatsByID& chats) {
    client.groupChats().setGroupChats(chats);
}

void SampleState::setAdminWaiting(ChatClient& client, const AdminWaiting& waiting) {
    // This value belongs to the operators model, so it goes through that model's `assign`, which
    // is given a pointer to the state member.
    client.operators().assign(&OperatorsState::adminWaiting, waiting, &Operators::adminWaitingChanged);
}

} // namespace velmorin
