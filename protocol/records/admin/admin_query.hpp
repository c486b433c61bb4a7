#pragma once
// What a pane of the operators' admin panel asks the server for. The server answers with AdminData.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct AdminQuery {
    // An open set of words: the server refuses the ones it does not know.
    std::string kind;
    // No query of this client fills it; it is carried as received.
    std::optional<int64_t> id;
    // A search text or a member's screen name, per kind.
    std::optional<OutsideWords> text;
    // With "reports": also the resolved ones.
    std::optional<bool> includeResolved;
    std::optional<int64_t> limit;

    // The most problems or audit entries the panel asks for.
    static constexpr int64_t listLimit = 500;

    static constexpr auto fields() {
        return Fields{
            field("kind", &AdminQuery::kind),   field("id", &AdminQuery::id),
            field("text", &AdminQuery::text),   field("includeResolved", &AdminQuery::includeResolved),
            field("limit", &AdminQuery::limit),
        };
    }
};

// The query words this client sends.
namespace AdminQueryKind {
inline constexpr std::string_view reports = "reports";
inline constexpr std::string_view members = "members";
inline constexpr std::string_view rooms = "rooms";
inline constexpr std::string_view media = "media";
inline constexpr std::string_view gallery = "gallery";
inline constexpr std::string_view invites = "invites";
inline constexpr std::string_view server = "server";
inline constexpr std::string_view problems = "problems";
inline constexpr std::string_view audit = "audit";
inline constexpr std::string_view inbox = "inbox";
// One member's conversation with the operators; "text" is the member's screen name.
inline constexpr std::string_view inboxConversation = "inboxConversation";
} // namespace AdminQueryKind

} // namespace velmorin
