#pragma once
// What a window reads and asks of the session itself, beside its models and its connection: signing on
// and off, the error line it shows and closes, the certificate question, the first-run tour, the add and
// the gallery share handed to the buddy list, and how the session opens windows. The session owns the values;
// this passes on its requests and its signals, so that a window never holds the whole session.
#include "clientkit/session/chat_client.hpp"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

class SessionControls : public QObject {
    Q_OBJECT

public:
    explicit SessionControls(ChatClient& session);

    // The sign-on form's details, sent as the session's signOn; the outcome comes as a change of the
    // connection's state, of the last error or of the code request.
    void signOn(const ChatClient::SignOnDetails& details);
    void signOff();
    const std::optional<CodeRequest>& codeRequest() const;

    // The server's certificate waiting for the member's trust, answered through the prompt itself.
    const std::optional<TrustPrompt>& trustPrompt() const;

    // How the session opens a window it brings up by itself: an IM by name, a window by its kind, a
    // room by name, a group chat and an outside network's IM by their keys.
    struct WindowOpeners {
        WindowOpener im;
        WindowOpener named;
        WindowOpener room;
        WindowOpener groupChat;
    };
    void setWindowOpeners(WindowOpeners openers);
    void setOutsideIMOpener(WindowOpener opener);

    // The error line the windows show, with its outside pieces noted; a window closes it.
    const std::optional<Sentence>& lastError() const;
    void setLastError(const std::optional<Sentence>& text);

    // The step of the tour on show, its place and the count of steps; none when no tour runs.
    std::optional<TourStep> currentTourStep() const;
    const std::optional<int64_t>& tourStep() const;
    int64_t tourStepCount() const;
    void startTour();
    void startTourIfNew();
    void nextTourStep();
    void endTour();

    // Buddies to add and gallery shares to show, handed to the buddy list, which takes them in turn.
    const PendingLinks& pendingLinks() const;
    std::optional<PendingLink> takePendingLink();

signals:
    void codeRequestChanged();
    void lastErrorChanged();
    void trustPromptChanged();
    void tourStepChanged();
    void pendingLinksChanged();

private:
    ChatClient& session_;
};

} // namespace velmorin
