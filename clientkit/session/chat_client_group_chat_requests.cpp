// Group chats from the member's side: making one, inviting, renaming, answering an invitation,
// muting, leaving and saying something. Most answers are the changed chat, which the dispatcher
// applies; the requests pass it and any refusal to the caller.
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/text/formatting_settings.hpp"

#include <algorithm>

namespace velmorin {

// Most requests go through groupChatRequest, which calls done with the changed chat, with an error
// text, or with both empty for any other reply; a lost connection counts as an error. The stored
// chats are left for the server's messages to change. Two things do not wait: an answered
// invitation goes at once, and a said line shows before its answer. That line is found again by
// its id when the answer comes, since the lists may have changed by then.
void ChatClient::groupChatRequest(const ClientMessage& message, GroupChatDone done) {
    request(
        message,
        [done](const ServerMessage& reply) {
            if (const auto* state = std::get_if<server::GroupChatState>(&reply)) {
                if (done) {
                    done(state->chat, std::nullopt);
                }
                // Returning false leaves the reply to the dispatcher, whose handler stores the
                // chat; returning true here would lose the change.
                return false;
            }
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                if (done) {
                    done(std::nullopt, error->message);
                }
                // The refusal ends here: done has had its text, and nobody else handles it.
                return true;
            }
            if (done) {
                // Neither a chat nor an error, so a callback must not take a missing error to mean
                // that a chat came.
                done(std::nullopt, std::nullopt);
            }
            return false;
        },
        [done] {
            if (done) {
                done(std::nullopt, std::string(lostConnectionReason));
            }
        });
}

void ChatClient::createGroupChat(const std::string& name, const std::vector<std::string>& members, GroupChatDone done) {
    std::optional<std::string> trimmed = unicode::trimmedBlanks(name);
    // A name of nothing but blanks is sent as no name at all, not as an empty one.
    if (trimmed->empty()) {
        trimmed.reset();
    }
    groupChatRequest(client::CreateGroupChat{.name = trimmed, .members = members}, std::move(done));
}

// The chat's members are not touched here; they change when the server's answer is applied.
void ChatClient::inviteToGroupChat(const std::string& chat, const std::string& name, GroupChatDone done) {
    groupChatRequest(client::InviteToGroupChat{.chat = chat, .name = name}, std::move(done));
}

void ChatClient::renameGroupChat(const std::string& chat, const std::string& name, GroupChatDone done) {
    groupChatRequest(client::RenameGroupChat{.chat = chat, .name = name}, std::move(done));
}

void ChatClient::answerGroupChatInvite(const std::string& chat, bool accept) {
    // The invitation goes at once, whatever the answer brings.
    std::vector<GroupChatInvite> invites = values_.groupChatInvites;
    std::erase_if(invites, [&](const GroupChatInvite& invite) { return invite.chat.id == chat; });
    setGroupChatInvites(invites);
    groupChatRequest(client::AnswerGroupChatInvite{.chat = chat, .accept = accept},
                     [this, accept](const std::optional<GroupChat>& joined, const std::optional<std::string>& error) {
                         // Without an error the last one is left standing rather than cleared.
                         if (error) {
                             setLastError(error);
                         }
                         // Declining never opens a window, and accepting opens one only when the
                         // reply carried the chat.
                         if (accept && joined && openGroupChatWindow_) {
                             openGroupChatWindow_(joined->id);
                         }
                     });
}

// The empty callback is allowed, since groupChatRequest tests done before each call.
void ChatClient::muteGroupChat(const std::string& chat, bool muted) {
    // The returned chat carries the new mute flag; nothing changes here before it.
    groupChatRequest(client::MuteGroupChat{.chat = chat, .muted = muted}, {});
}

void ChatClient::leaveGroupChat(const std::string& chat) {
    // The server's groupChatLeft takes the chat away.
    send(client::LeaveGroupChat{.chat = chat});
}

// The line goes through sending to delivered or failed. Signed off, it is added as failed at once,
// with no sound and no request, so the member still sees what was written.
void ChatClient::sendToGroupChat(const std::string& chat, const std::string& text,
                                 const std::vector<TextStyle::Span>& spans) {
    // Worked out once, so the line shown here and the message sent carry the same style.
    const std::optional<TextStyle> style = FormattingSettings::myStyle(defaults_, spans, text);
    const auto lineNow = [&](ChatLineDelivery delivery) {
        return ChatLine::make(values_.screenName, text, ChatLine::Kind::message, ChatLine::date(std::nullopt), std::nullopt,
                              std::move(delivery), false, style, std::nullopt);
    };
    const auto append = [&](const ChatLine& line) {
        Conversations lines = values_.groupChatLines;
        // Indexing also creates the entry for a chat not loaded yet, which from then on counts as
        // loaded.
        lines[chat].push_back(line);
        setGroupChatLines(lines);
    };
    if (state_ != State::signedOn) {
        append(lineNow(ChatLineDelivery::failed(std::string(sendWhileOfflineText))));
        return;
    }
    environment_.services.sounds->play(SoundEvent::imSent);
    const ChatLine line = lineNow(ChatLineDelivery::sending());
    // Added before the request goes out, so that the answer has a line to find.
    append(line);

    // The member's line, by its place in the chat, while it is still there.
    const auto place = [this, chat, id = line.id]() -> std::optional<std::size_t> {
        // Searched anew for each answer: a merge may have moved the line, and leaving the chat
        // takes its whole list away.
        const auto lines = values_.groupChatLines.find(chat);
        if (lines == values_.groupChatLines.end()) {
            return std::nullopt;
        }
        const auto found = std::find_if(lines->second.begin(), lines->second.end(),
                                        [&](const ChatLine& candidate) { return candidate.id == id; });
        if (found == lines->second.end()) {
            return std::nullopt;
        }
        // A position rather than an iterator, because the edit is made on a copy of the lists; the
        // third line gives 2.
        return static_cast<std::size_t>(found - lines->second.begin());
    };
    const auto change = [this, chat](std::size_t index, const std::function<void(ChatLine&)>& edit) {
        Conversations lines = values_.groupChatLines;
        // The index is not checked here, so it must come from place just before, with no change to
        // the lists in between.
        edit(lines[chat][index]);
        setGroupChatLines(lines);
    };
    request(
        client::SendToGroupChat{.chat = chat, .text = text, .style = style},
        [place, change](const ServerMessage& reply) {
            const std::optional<std::size_t> index = place();
            if (!index) {
                // A reply for a line that is gone is consumed and changes nothing.
                return true;
            }
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                // The line stays in the chat and shows the server's reason.
                change(*index, [&](ChatLine& own) { own.delivery = ChatLineDelivery::failed(error->message); });
                return true;
            }
            if (const auto* sent = std::get_if<server::Sent>(&reply)) {
                // A group chat keeps no line for later: even a stored answer means delivered.
                change(*index, [&](ChatLine& own) {
                    // The server's identifier and time replace the local ones, so the line agrees
                    // with the server's record of it.
                    own.serverID = sent->id;
                    own.time = ChatLine::date(sent->at);
                    own.delivery = ChatLineDelivery::delivered();
                });
                return true;
            }
            // Any other reply is not consumed, and the line goes on showing as sending.
            return false;
        },
        [place, change] {
            // When the connection is lost, a line still in its chat turns to failed; one that is
            // gone needs nothing.
            if (const std::optional<std::size_t> index = place()) {
                change(*index, [](ChatLine& own) { own.delivery = ChatLineDelivery::failed(std::string(lostConnectionReason)); });
            }
        });
}

} // namespace velmorin
