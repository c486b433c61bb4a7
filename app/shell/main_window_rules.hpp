#pragma once
// The main window's decisions, without a widget: what it shows, where an opened link or file goes, the
// values its window callbacks pass, and which of its sheets is up.
#include "clientkit/net/server_trust.hpp"
#include "clientkit/session/connection_status.hpp"
#include "protocol/records/members/buddy_request.hpp"

#include <QUrl>
#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct MainWindowRules {
    enum class Content { signOn, buddyList };
    // A reconnecting session keeps its buddy list; only signed off and connecting show the form.
    static Content contentFor(ConnectionStatus::State state);

    enum class Destination { soundPackInstaller, skinInstaller, sessionLink };
    // By a file's extension, compared in lower case; any other URL goes to the session.
    static Destination destinationOf(const QUrl& url);

    // "im" and "room" windows are keyed by the name in lower case.
    static std::string lowerCased(const std::string& name);
    // An outside-network conversation: the account's identifier in upper case, "/", the screen name.
    static std::string outsideConversation(const QUuid& account, const std::string& name);

    // At most one sheet: the trust question, then the first buddy request, then an operator notice.
    struct Sheet {
        enum class Kind { none, trust, buddyRequest, notice };
        Kind kind = Kind::none;
        // What the sheet is about: the prompt's id, the requester's number, the notice's text.
        std::string identity;

        bool operator==(const Sheet&) const = default;
    };
    static Sheet sheetFor(const std::optional<TrustPrompt>& trust, const std::vector<BuddyRequest>& requests,
                          const std::optional<std::string>& notice);
};

} // namespace velmorin
