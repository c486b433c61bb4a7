#pragma once
// Whether anything answers where a web page handed to the browser lives: a server's pages are at its
// host on the scheme's own port (443 for https), which a server run by an ordinary user can't have, and
// then the browser opens to an error that says nothing of why. The window that asked says it instead.
#include <QUrl>

#include <functional>

class QObject;

namespace velmorin::PageReach {

// How long a connection to the page's host may take before it counts as unanswered.
inline constexpr int answerWithinMs = 5'000;

// Connects to the page's host and port (the scheme's own when it names none) and, when nothing answers
// there, calls `unanswered` with the host and port. Only the host and port are used: nothing of the
// address's path or fragment (an app's ticket) leaves. Ends with `context`.
void check(const QUrl& page, QObject* context, std::function<void(const QString& host, int port)> unanswered);

} // namespace velmorin::PageReach
