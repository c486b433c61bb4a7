#pragma once
// The loopback server's wardrobes: the starter props every member has, each member's own pictures, and
// the pictures uploaded as props, kept by their media id. A prop picture comes in pieces, each
// answered `ok`, the last with the stored picture (approved at once, or waiting for an operator);
// saving and removing answer with the member's whole wardrobe. Uploads of other kinds are left to the
// generic answer.
//
// Hooks: answer the next wardrobe request of a case with another message (an error, say) or none.
#include "protocol/records/media/media_info.hpp"
#include "protocol/records/rooms/wardrobe_item.hpp"
#include "testing/server/loopback_e2e.hpp"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmorin::testing {

struct LoopbackWardrobe {
    // Listed first in every member's wardrobe; a member can't remove them.
    std::vector<WardrobeItem> starters;
    // Each member's own and given items, by lower-cased name, in the order they came.
    std::map<std::string, std::vector<WardrobeItem>> items;
    // Uploaded prop pictures by media id.
    std::map<std::string, MediaInfo> uploaded;
    // Pieces of uploads under way, by upload id: the decoded bytes so far.
    std::map<std::string, std::string> pieces;
    // New pictures are approved at once, or wait for an operator.
    bool approveUploads = true;
    // Stored pictures are at this address followed by "/", the media id and ".png".
    std::string mediaBase = "https://127.0.0.1/media";

    // The next request of case T gets this reply instead of the server's own (nothing: no reply).
    template <class T> void answerNext(std::optional<ServerMessage> reply) {
        scripted.push_back({[](const ClientMessage& message) { return std::holds_alternative<T>(message); },
                            std::move(reply)});
    }
    std::deque<ScriptedAnswer> scripted;
};

} // namespace velmorin::testing
