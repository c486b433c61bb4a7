// How long each of the session's own values lives, in one table; sign-off, a failed sign-on, a torn
// down connection and a sign-on to another account reset by it, together with every model of the
// model table (models/session_models.hpp).
#include "clientkit/session/session_messages.hpp"

namespace velmorin {

// Ties session values to the lifetime that ends them and to the signal that announces a change, so
// that endLifetime can reset the session from one table. tearDownConnection ends the connection
// lifetime and signOff ends the sign-on lifetime after it.
const std::vector<Lived<ChatClient, SessionValues>>& ChatClient::lifetimes() {
    // scheduleReconnect sets reconnectReason before it tears the connection down, so that value
    // must outlive Lifetime::connection to be there during the wait. Entries without a signal name
    // ChatClient themselves, since nullptr gives the template no class to deduce.
    static const std::vector<Lived<ChatClient, SessionValues>> table{
        lived<&SessionValues::lastError>(Lifetime::installation, &ChatClient::lastErrorChanged),
        lived<&SessionValues::motd>(Lifetime::account, &ChatClient::motdChanged),
        lived<&SessionValues::serverVersion>(Lifetime::account, &ChatClient::serverVersionChanged),
        lived<&SessionValues::reconnectReason>(Lifetime::signOn, &ChatClient::reconnectReasonChanged),
        lived<&SessionValues::nextReconnectAt>(Lifetime::signOn, &ChatClient::nextReconnectAtChanged),
        lived<&SessionValues::isEncrypted>(Lifetime::signOn, &ChatClient::isEncryptedChanged),
        lived<&SessionValues::serverCapabilities>(Lifetime::signOn, &ChatClient::serverCapabilitiesChanged),
        lived<&SessionValues::stats>(Lifetime::signOn, &ChatClient::statsChanged),
        lived<&SessionValues::inBackground>(Lifetime::installation, &ChatClient::inBackgroundChanged),
        lived<&SessionValues::pendingLinks>(Lifetime::installation, &ChatClient::pendingLinksChanged),
        lived<&SessionValues::tourStep>(Lifetime::installation, &ChatClient::tourStepChanged),
        lived<&SessionValues::codeRequest>(Lifetime::installation, &ChatClient::codeRequestChanged),
        lived<&SessionValues::apnsToken>(Lifetime::installation, &ChatClient::apnsTokenChanged),
        lived<&SessionValues::lastAccount, ChatClient>(Lifetime::installation, nullptr),
        lived<&SessionValues::reportedBackground, ChatClient>(Lifetime::connection, nullptr),
        lived<&SessionValues::tookNewcomerToLobby, ChatClient>(Lifetime::signOn, nullptr),
    };
    return table;
}

void ChatClient::endLifetime(Lifetime lifetime) {
// Pastes an underscore onto the model's name to reach the member and dereferences it, so the
// models must exist before this runs.
#define VELMORIN_END_MODEL_LIFETIME(Type, name, made) endModelLifetime(*name##_, lifetime);
    VELMORIN_SESSION_MODELS(VELMORIN_END_MODEL_LIFETIME)
#undef VELMORIN_END_MODEL_LIFETIME
    velmorin::endLifetime(*this, values_, lifetimes(), lifetime);
}

} // namespace velmorin
