/*
 * Passes a window's requests on to the ChatClient and repeats five of its change signals as its
 * own. Nothing is cached here: each getter asks the session at the moment of the call, so a slot
 * run by one of these signals reads the session's current value. The session is held by reference
 * and not owned, so it must outlive this object.
 */
#include "clientkit/session/session_controls.hpp"

namespace velmorin {

SessionControls::SessionControls(ChatClient& session) : session_(session) {
    // Signal joined to signal: when the session emits, this object emits its own signal of the
    // same name, and Qt drops the link once either object is destroyed.
    connect(&session, &ChatClient::codeRequestChanged, this, &SessionControls::codeRequestChanged);
    connect(&session, &ChatClient::lastErrorChanged, this, &SessionControls::lastErrorChanged);
    connect(&session, &ChatClient::trustPromptChanged, this, &SessionControls::trustPromptChanged);
    connect(&session, &ChatClient::tourStepChanged, this, &SessionControls::tourStepChanged);
    connect(&session, &ChatClient::pendingLinksChanged, this, &SessionControls::pendingLinksChanged);
}

void SessionControls::signOn(const ChatClient::SignOnDetails& details) {
    session_.signOn(details);
}

void SessionControls::signOff() {
    session_.signOff();
}

const std::optional<CodeRequest>& SessionControls::codeRequest() const {
    return session_.codeRequest();
}

const std::optional<TrustPrompt>& SessionControls::trustPrompt() const {
    return session_.trustPrompt();
}

void SessionControls::setWindowOpeners(WindowOpeners openers) {
    // All four openers are handed over on each call, so a member left unset is passed on unset
    // too.
    session_.setOpenIMWindow(std::move(openers.im));
    session_.setOpenNamedWindow(std::move(openers.named));
    session_.setOpenRoomWindow(std::move(openers.room));
    session_.setOpenGroupChatWindow(std::move(openers.groupChat));
}

void SessionControls::setOutsideIMOpener(WindowOpener opener) {
    session_.setOpenOutsideIMWindow(std::move(opener));
}

const std::optional<Sentence>& SessionControls::lastError() const {
    return session_.lastErrorPieces();
}

void SessionControls::setLastError(const std::optional<Sentence>& text) {
    session_.setLastError(text);
}

std::optional<TourStep> SessionControls::currentTourStep() const {
    return session_.currentTourStep();
}

const std::optional<int64_t>& SessionControls::tourStep() const {
    return session_.tourStep();
}

int64_t SessionControls::tourStepCount() const {
    // The unsigned size becomes int64_t, the type tourStep() holds, so place and count compare
    // without mixing signs.
    return static_cast<int64_t>(session_.tourSteps().size());
}

void SessionControls::startTour() {
    session_.startTour();
}

void SessionControls::startTourIfNew() {
    session_.startTourIfNew();
}

void SessionControls::nextTourStep() {
    session_.nextTourStep();
}

void SessionControls::endTour() {
    session_.endTour();
}

const PendingLinks& SessionControls::pendingLinks() const {
    return session_.pendingLinks();
}

std::optional<PendingLink> SessionControls::takePendingLink() {
    // Returned by value, so the caller's link does not depend on the session's list afterwards.
    return session_.takePendingLink();
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_session_controls.cpp"
