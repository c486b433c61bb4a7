// The loopback server's operator side for content: the "rooms", "media", "gallery", "problems" and
// "audit" queries, and the actions on rooms, categories, pictures and gallery shares.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/blanks.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_audit.hpp"
#include "testing/server/loopback_server.hpp"

#include <algorithm>

namespace velmorin::testing {
namespace {

// Fills the operators' content panes and carries out actions on categories, rooms, pictures,
// gallery shares and the gallery approval mode. answerContent() adds to the AdminData it is handed
// and leaves it alone for other kinds, while carryOutContent() returns nothing for a kind it
// doesn't know, so that carryOut() can go on to its own branches. Both work on admin_.content and
// on the server's live rooms_ and topicCategories_, so a change shows in the next query. No audit
// entry is filed here; adminAction() adds one when the reply is AdminDone. A missing or negative
// limit leaves a list whole.
template <class T> std::vector<T> limited(std::vector<T> list, std::optional<int64_t> limit) {
    if (limit && *limit >= 0 && list.size() > static_cast<std::size_t>(*limit)) {
        list.resize(static_cast<std::size_t>(*limit));
    }
    return list;
}

server::Error refusal(std::string message) {
    return server::Error{.message = std::move(message)};
}

} // namespace

void LoopbackServer::answerContent(const AdminQuery& query, AdminData& data) {
    LoopbackContent& content = admin_.content;
    if (query.kind == "rooms") {
        // The list is created before the loop, so a server without member rooms answers with an
        // empty list rather than with none.
        data.rooms.emplace();
        for (const auto& [key, room] : rooms_) {
            if (!room.info.owner) {
                continue;
            }
            // Looking up a room without a record adds one with zeros to content.rooms, which reads
            // the same as having none.
            const LoopbackContent::RoomRecord record = content.rooms[key];
            data.rooms->push_back(AdminRoom{.name = room.info.name,
                                            .category = room.info.category,
                                            .topic = room.info.topic,
                                            .owner = *room.info.owner,
                                            .ownerNumber = room.info.ownerNumber.value_or(0),
                                            .createdAt = record.createdAt,
                                            .count = static_cast<int64_t>(room.occupants.size()),
                                            .locked = room.info.locked.value_or(false),
                                            .hidden = room.info.hidden.value_or(false),
                                            .pinned = room.info.pinned.value_or(false),
                                            .reports = record.reports,
                                            .openReports = record.openReports});
        }
        // Categories that were never set are sent as an empty list.
        data.categories = topicCategories_.value_or(std::vector<std::string>{});
    } else if (query.kind == "media") {
        data.media = content.media;
        data.appsWaiting = content.appsWaiting;
    } else if (query.kind == "gallery") {
        data.gallery = content.gallery;
    } else if (query.kind == "problems") {
        // Keeps the first entries in stored order: a limit of 2 on five problems sends the first
        // two.
        data.problems = limited(content.problems, query.limit);
    } else if (query.kind == "audit") {
        data.audit = newestAudit(admin_.audit, query.limit);
    }
}

std::optional<ServerMessage> LoopbackServer::carryOutContent(const Account& operatorAccount,
                                                             const AdminAction& action) {
    const std::string& kind = action.kind;
    const std::string text = utf8Or(action.text);
    if (kind == "setCategories") {
        std::vector<std::string> categories;
        std::size_t from = 0;
        // Splits at line breaks, trims each line and drops empty and repeated ones, keeping the
        // first place of each. "Chat\n\nGames\nChat" gives Chat and Games. The last line has no
        // break after it, so end becomes the text's size and from goes one past it, which ends the
        // loop. Empty text passes once and leaves no categories.
        while (from <= text.size()) {
            const std::size_t end = std::min(text.find('\n', from), text.size());
            const std::string line = unicode::trimmedBlanks(std::string_view(text).substr(from, end - from));
            // Repeats are found by exact comparison, so "Chat" and "chat" both stay.
            if (!line.empty() && std::find(categories.begin(), categories.end(), line) == categories.end()) {
                categories.push_back(line);
            }
            from = end + 1;
        }
        // Replaces the whole list; rooms already filed under a category that is gone keep it.
        topicCategories_ = std::move(categories);
        return server::AdminDone{.message = "Saved the categories."};
    }
    static const std::vector<std::string> roomKinds{"hideRoom", "showRoom",     "pinRoom",   "unpinRoom",
                                                    "moveRoom", "transferRoom", "deleteRoom"};
    if (std::find(roomKinds.begin(), roomKinds.end(), kind) != roomKinds.end()) {
        Room* acted = room(action.target.value_or(""));
        // A room without an owner is refused just like a missing one, so these actions can't hide,
        // move or delete the built-in rooms.
        if (acted == nullptr || !acted->info.owner) {
            return refusal("No such room.");
        }
        RoomInfo& info = acted->info;
        if (kind == "hideRoom" || kind == "showRoom") {
            // One assignment serves both directions: "hideRoom" makes the comparison true and
            // "showRoom" makes it false. Pinning below works the same way.
            info.hidden = kind == "hideRoom";
        } else if (kind == "pinRoom" || kind == "unpinRoom") {
            info.pinned = kind == "pinRoom";
        } else if (kind == "moveRoom") {
            info.category = text;
        } else if (kind == "transferRoom") {
            const std::string wanted = unicode::trimmedBlanks(text);
            const Account* owner = nullptr;
            // The new owner is named by screen name in any case or by number with its sign, as in
            // "#1002". A bare "1002" is compared with names alone.
            for (const auto& [key, account] : accounts_) {
                if (unicode::caseInsensitiveEqual(account.name, wanted) ||
                    "#" + std::to_string(account.number) == wanted) {
                    owner = &account;
                }
            }
            // Refused before anything is written, so the room keeps its old owner when nobody
            // matches.
            if (owner == nullptr) {
                return refusal("There's no member " + wanted + ".");
            }
            // Name and number are stored side by side in the room, so both have to change in a
            // transfer.
            info.owner = owner->name;
            info.ownerNumber = owner->number;
            return server::AdminDone{.message = utf8Of(info.name) + " is " + owner->name + "'s now."};
        } else if (kind == "deleteRoom") {
            // Copied first because info refers into the room that erase() destroys, and the reply
            // still needs the name.
            const std::string name = utf8Of(info.name);
            // The room is closed while it is still in rooms_; erasing it first would leave
            // closeRoom() no entry under that name.
            closeRoom(name, utf8Or(action.reason));
            rooms_.erase(unicode::lowercased(name));
            return server::AdminDone{.message = "Deleted " + name + "."};
        }
        return server::AdminDone{.message = "Done: " + kind + " " + utf8Of(info.name) + "."};
    }

    LoopbackContent& content = admin_.content;
    if (kind == "approveMedia" || kind == "rejectMedia" || kind == "addStarterProp" ||
        kind == "removeStarterProp") {
        // Pictures are found by the id in the action's text, whereas rooms and shares are named by
        // its target.
        const auto found = std::find_if(content.media.begin(), content.media.end(),
                                        [&](const AdminMedia& media) { return media.info.id == text; });
        if (found == content.media.end()) {
            return refusal("No such picture.");
        }
        if (kind == "approveMedia") {
            found->info.status = "approved";
        } else if (kind == "rejectMedia") {
            found->info.status = "rejected";
        } else {
            // Changes the starter mark alone; the picture's approval status stays as it was.
            found->starter = kind == "addStarterProp";
        }
        return server::AdminDone{.message = "Done: " + kind + " " + text + "."};
    }
    if (kind == "approveShare" || kind == "rejectShare" || kind == "takeDownShare") {
        const std::string share = action.target.value_or("");
        const auto found =
            std::find_if(content.gallery.begin(), content.gallery.end(),
                         [&](const AdminGalleryShare& one) { return one.item.share == share; });
        if (found == content.gallery.end()) {
            return refusal("No such share.");
        }
        // Sets the status whatever it was before, so a share that was rejected or removed can
        // become public again.
        found->item.status = kind == "approveShare"  ? "public"
                             : kind == "rejectShare" ? "rejected"
                                                     : "removed";
        // An approval leaves the reason of an earlier decision in place; the other two overwrite
        // it, also with nothing when the action has none.
        if (kind != "approveShare") {
            found->item.reason = action.reason;
        }
        // Time and operator are replaced on every decision, so the share shows the latest one.
        found->decidedAt = stamp();
        found->decidedBy = operatorAccount.name;
        return server::AdminDone{.message = "Done: " + kind + " " + share + "."};
    }
    if (kind == "galleryApproval") {
        // Stored in admin_.server, which serverInfo() copies, so the "server" query shows the new
        // mode.
        admin_.server.galleryApprovalMode = text;
        return server::AdminDone{.message = "Gallery approval is " + text + "."};
    }
    // Not a content action: carryOut() takes this as the sign to try invites, moderation and
    // settings.
    return std::nullopt;
}

} // namespace velmorin::testing
