#include "clientkit/session/models/group_chats.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/records/group_chat_lines.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/records/line_order.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/text/formatting_settings.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/caseless_key.hpp"
#include "protocol/wire/messages/server/group_chats.hpp"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace velmorin {
GroupChats::GroupChats(ChatClient& session, UserDefaults& defaults, std::shared_ptr<SoundPlayer> sounds,
                       std::shared_ptr<Transcripts> transcripts, QObject* parent)
    : QObject(parent), session_(session), defaults_(defaults), sounds_(std::move(sounds)),
      transcripts_(std::move(transcripts)), logMarks_(defaults) {
    // A chat's members change only as a whole list arrives or a chat is stored or removed, never with a
    // line's time and count: a crowd's lines keep the member keys worked out for its typing notices.
    connect(this, &GroupChats::groupChatsChanged, this, [this] { memberKeys_.clear(); });
    // Every chat's lines replaced (set whole, or their lifetime ended): each is indexed again.
    connect(this, &GroupChats::groupChatLinesChanged, this, [this] { lineIDs_.clear(); });
    // Quitting may end the event loop before a waiting save runs; signing off keeps none waiting either.
    if (QCoreApplication::instance() != nullptr) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &GroupChats::saveLogMarks);
    }
    connect(&session_, &ChatClient::stateChanged, this, [this] {
        if (session_.state() == ChatClient::State::signedOff) {
            saveLogMarks();
        }
    });
}

GroupChats::~GroupChats() {
    logMarks_.save();
}

const std::vector<Lived<GroupChats>>& GroupChats::lifetimes() {
    static const std::vector<Lived<GroupChats>> table{
        lived<&State::groupChats>(Lifetime::signOn, &GroupChats::groupChatsChanged),
        lived<&State::unaskedChats, GroupChats>(Lifetime::signOn, nullptr),
        lived<&State::groupChatInvites>(Lifetime::signOn, &GroupChats::groupChatInvitesChanged),
        // The lines of this account's chats: the same account coming back finds its open windows full.
        lived<&State::groupChatLines>(Lifetime::account, &GroupChats::groupChatLinesChanged),
        // Whoever was typing stopped as far as this member knows when the connection went.
        lived<&State::groupChatTypers>(Lifetime::connection, &GroupChats::groupChatTypersChanged),
        lived<&State::visibleGroupChats, GroupChats>(Lifetime::account, nullptr),
    };
    return table;
}

// What the server says.

void GroupChats::apply(const server::GroupChats& message) {
    GroupChatsByID chats;
    for (const GroupChat& chat : message.list) {
        chats.insert_or_assign(chat.id, chat);
    }
    // The list is the member's chats: none of them is unasked now.
    state_.unaskedChats.clear();
    setGroupChats(chats);
    std::vector<GroupChatInvite> invites;
    for (const GroupChat& chat : message.invitations) {
        // The member is in a chat the list holds: an invitation to it as well would show it twice.
        if (chats.contains(chat.id)) {
            continue;
        }
        // The list names no inviter: the one an invitation already waiting here heard is kept.
        std::optional<OutsideWords> from;
        if (const auto waiting =
                std::find_if(state_.groupChatInvites.begin(), state_.groupChatInvites.end(),
                             [&](const GroupChatInvite& invite) { return invite.id() == chat.id; });
            waiting != state_.groupChatInvites.end()) {
            from = waiting->from;
        }
        invites.push_back(GroupChatInvite{.chat = chat, .from = std::move(from)});
    }
    // The newest are kept, the ones before them let go and counted.
    if (invites.size() > maxWaitingInvites) {
        Log::session().info("group chat invitations before the newest " + std::to_string(maxWaitingInvites) +
                            " let go");
    }
    setGroupChatInvites(invites);

    std::vector<std::string> loaded;
    for (const auto& [id, lines] : state_.groupChatLines) {
        loaded.push_back(id);
    }
    for (const std::string& id : loaded) {
        if (state_.groupChats.contains(id)) {
            loadGroupChatHistory(id);
        } else {
            dropLines(id);
        }
    }
    // The unread lines of chats not open here still belong in the chat logs.
    if (defaults_.flag(Transcripts::Keys::groupChats).value_or(false)) {
        for (const GroupChat& chat : message.list) {
            if (chat.unread.value_or(0) > 0 && !state_.groupChatLines.contains(chat.id)) {
                session_.send(client::GetGroupChatHistory{.chat = chat.id});
            }
        }
    }
}

void GroupChats::apply(const server::GroupChatState& message) {
    const GroupChat& chat = message.chat;
    if (const auto known = state_.groupChats.find(chat.id);
        known != state_.groupChats.end() && known->second.name != chat.name) {
        transcripts_->renameGroupChat(session_.account().screenName(), chat.id, utf8Of(known->second.name),
                                      utf8Of(chat.name));
    }
    storeChat(chat);
    dropInvite(chat.id);
}

void GroupChats::apply(const server::GroupChatMessageMessage& message) {
    received(message.message);
}

void GroupChats::apply(const server::GroupChatInvite& message) {
    auto& invites = state_.groupChatInvites;
    const std::string& id = message.chat.id;
    // A chat's state made an earlier invitation the chat itself; one that comes after it is no news.
    if (state_.groupChats.contains(id)) {
        Log::session().info("group chat invitation to " + id + " dropped: the chat is already shown");
        return;
    }
    const auto earlier = std::find_if(invites.begin(), invites.end(),
                                      [&](const GroupChatInvite& invite) { return invite.id() == id; });
    // A later invitation to the same chat takes the earlier one's place at the end.
    if (earlier != invites.end()) {
        invites.erase(earlier);
    }
    // Past the bound a server is piling them up: the oldest goes, and the section counts it. Each row
    // is an answer away, none a sheet the member reads, so none is held for being shown.
    std::optional<std::string> letGo;
    invites.offer(
        GroupChatInvite{.chat = message.chat, .from = message.from},
        [](const GroupChatInvite&) { return false; },
        [&](const GroupChatInvite& oldest) {
            if (invites.letGo() == 1) {
                Log::session().info("group chat invitations are let go past the newest " +
                                    std::to_string(maxWaitingInvites));
            }
            letGo = oldest.id();
        });
    if (letGo) {
        emit groupChatInviteChanged(*letGo);
    }
    emit groupChatInviteChanged(id);
    sounds_->play(SoundEvent::imReceived);
}

void GroupChats::apply(const server::GroupChatLeft& message) {
    if (state_.groupChats.contains(message.chat)) {
        logMarks_.forget(session_.account().screenName(), message.chat);
    }
    forgetChat(message.chat);
    dropInvite(message.chat);
}

void GroupChats::forgetChat(const std::string& id) {
    state_.unaskedChats.forget(id);
    unaskedLogs_.letGo(id);
    removeChat(id);
    dropLines(id);
    if (state_.groupChatTypers.erase(id) > 0) {
        emit typersChanged(id);
    }
    // A chat gone while its news waited is no longer the member's to open.
    session_.conversations().stopWaiting({WaitingConversation::Kind::groupChat, id});
}

void GroupChats::apply(const server::GroupChatHistory& message) {
    const std::vector<GroupChatMessage> shown = withSendersChecked(message.chat, message.messages);
    log(message.chat, shown, GroupChatLogMarks::Arrival::history);
    if (state_.groupChatLines.contains(message.chat)) {
        merge(message.chat, shown);
        noteOtherAccounts(message.chat, message.messages);
        markGroupChatRead(message.chat);
    }
}

void GroupChats::apply(const server::GroupChatTyping& message) {
    // Only someone in the chat can be writing in it; a name from anywhere else would grow the line without
    // end.
    if (message.isTyping && !isMember(message.chat, utf8Of(message.from))) {
        return;
    }
    changeTypers(message.chat, utf8Of(message.from), message.isTyping);
}

void GroupChats::dropInvite(std::string id) {
    if (state_.groupChatInvites.eraseIf([&](const GroupChatInvite& invite) { return invite.id() == id; }) >
        0) {
        emit groupChatInviteChanged(id);
    }
}

bool GroupChats::isMember(const std::string& chat, const std::string& name) {
    return member(chat, name).has_value();
}

void GroupChats::changeTypers(const std::string& chat, const std::string& name, bool typing) {
    bool changed = false;
    if (typing) {
        changed = state_.groupChatTypers[chat].insert(name).second;
    } else if (const auto typers = state_.groupChatTypers.find(chat);
               typers != state_.groupChatTypers.end()) {
        changed = typers->second.erase(name) > 0;
    }
    if (changed) {
        emit typersChanged(chat);
    }
}

// One chat at a time: in place, and announced by its id only when it changed.

void GroupChats::storeChat(const GroupChat& chat) {
    const auto known = state_.groupChats.find(chat.id);
    if (known == state_.groupChats.end()) {
        // Added as the member's chat; but the server chooses how many it tells of unasked, so past the
        // bound the oldest of those goes.
        const bool asked = state_.unaskedChats.arrived(chat.id, [this](const std::string& oldest) {
            if (state_.unaskedChats.letGo() == 1) {
                Log::session().info("group chats told of unasked are let go past the newest " +
                                    std::to_string(keptUnaskedChats));
            }
            forgetChat(oldest);
        });
        // The chat log follows the chats kept, while the day's cap on new folders allows.
        if (!asked && !unaskedLogs_.arrived(chat.id, std::chrono::system_clock::now()) &&
            unaskedLogs_.notLogged() == 1) {
            Log::session().info("group chats told of unasked past the day's " +
                                std::to_string(keptUnaskedChats) + " new ones are not logged");
        }
        memberKeys_.erase(chat.id);
        state_.groupChats.emplace(chat.id, chat);
        emit groupChatAdded(chat.id);
        return;
    }
    if (state_.unaskedChats.awaits(chat.id)) {
        state_.unaskedChats.owned(chat.id);
    }
    if (!(known->second == chat)) {
        memberKeys_.erase(chat.id);
        known->second = chat;
        emit groupChatChanged(chat.id);
    }
}

void GroupChats::changeChat(const std::string& id, const std::function<bool(GroupChat&)>& change) {
    // In place: a chat of thousands of members is never copied for a line's time and count.
    if (const auto known = state_.groupChats.find(id);
        known != state_.groupChats.end() && change(known->second)) {
        emit groupChatChanged(id);
    }
}

void GroupChats::renameMember(int64_t number, const std::string& to) {
    const auto renamed = [&](std::vector<GroupChatMember>& members) {
        bool changed = false;
        for (GroupChatMember& member : members) {
            if (member.number == number && member.name != to) {
                member.name = to;
                changed = true;
            }
        }
        return changed;
    };
    std::vector<std::string> changed;
    for (auto& [id, chat] : state_.groupChats) {
        const bool members = renamed(chat.members);
        if ((chat.invited && renamed(*chat.invited)) || members) {
            memberKeys_.erase(id);
            changed.push_back(id);
        }
    }
    // Announced once all are renamed: a window reading one chat reads the others as they are now.
    for (const std::string& id : changed) {
        emit groupChatChanged(id);
    }
}

void GroupChats::removeChat(const std::string& id) {
    memberKeys_.erase(id);
    if (state_.groupChats.erase(id) > 0) {
        emit groupChatRemoved(id);
    }
}

void GroupChats::dropLines(const std::string& id) {
    lineIDs_.erase(id);
    if (state_.groupChatLines.erase(id) > 0) {
        emit linesReplaced(id);
    }
}

const std::vector<ChatLine>& GroupChats::linesOf(const std::string& chat) const {
    static const std::vector<ChatLine> none;
    const auto lines = state_.groupChatLines.find(chat);
    return lines == state_.groupChatLines.end() ? none : lines->second;
}

const std::set<std::string>& GroupChats::typersOf(const std::string& chat) const {
    static const std::set<std::string> none;
    const auto typers = state_.groupChatTypers.find(chat);
    return typers == state_.groupChatTypers.end() ? none : typers->second;
}

OutsideWords GroupChats::title(const GroupChat& chat) const {
    return chat.title(session_.account().screenName());
}

// The lines: merged by sequence number without repeats, offered to the chat logs, counted as unread
// until seen, and marked read while the window shows.

void GroupChats::loadGroupChatHistory(const std::string& id) {
    if (state_.groupChatLines.try_emplace(id).second) {
        emit linesReplaced(id);
    }
    session_.send(client::GetGroupChatHistory{.chat = id});
}

void GroupChats::windowShown(const std::string& id, bool shown) {
    if (shown) {
        state_.visibleGroupChats.insert(id);
        session_.conversations().stopWaiting({WaitingConversation::Kind::groupChat, id});
    } else {
        state_.visibleGroupChats.erase(id);
    }
}

void GroupChats::sendTyping(const std::string& chat, bool typing) {
    session_.send(client::GroupChatTyping{.chat = chat, .isTyping = typing});
}

void GroupChats::log(const std::string& id, const std::vector<GroupChatMessage>& records,
                     GroupChatLogMarks::Arrival arrival) {
    const auto chat = state_.groupChats.find(id);
    if (chat == state_.groupChats.end()) {
        return;
    }
    const std::string& me = session_.account().screenName();
    const std::vector<GroupChatMessage> fresh = logMarks_.toLog(me, id, records, arrival);
    if (fresh.empty()) {
        return;
    }
    std::vector<ChatLine> lines;
    lines.reserve(fresh.size());
    uint64_t bytes = 0;
    for (const GroupChatMessage& record : fresh) {
        lines.push_back(GroupChatLines::line(record));
        bytes += utf8Of(lines.back().text).size();
    }
    if (state_.unaskedChats.isUnasked(id) &&
        !unaskedLogs_.admits(id, std::chrono::system_clock::now(), bytes)) {
        return;
    }
    transcripts_->recordGroupChat(lines, me, id, utf8Of(chat->second.name), utf8Of(chat->second.title(me)));
    saveLogMarksSoon();
}

void GroupChats::saveLogMarksSoon() {
    if (logMarksSaveQueued_ || !logMarks_.unsaved()) {
        return;
    }
    logMarksSaveQueued_ = true;
    Timers& timers = session_.timers();
    const std::chrono::nanoseconds wait = logMarksSavedAt_
                                              ? *logMarksSavedAt_ + logMarksSaveInterval - timers.now()
                                              : std::chrono::nanoseconds{0};
    if (wait <= std::chrono::nanoseconds{0}) {
        QTimer::singleShot(0, this, &GroupChats::saveLogMarks);
        return;
    }
    if (!logMarksSave_) {
        logMarksSave_ = timers.make();
    }
    logMarksSave_->start(std::chrono::ceil<std::chrono::milliseconds>(wait), [this] { saveLogMarks(); });
}

void GroupChats::saveLogMarks() {
    // A save that was waiting, or one at quit or sign-off: whichever comes first takes every mark.
    if (!logMarksSaveQueued_ && !logMarks_.unsaved()) {
        return;
    }
    logMarksSaveQueued_ = false;
    if (logMarksSave_) {
        logMarksSave_->stop();
    }
    logMarks_.save();
    logMarksSavedAt_ = session_.timers().now();
}

void GroupChats::merge(const std::string& id, const std::vector<GroupChatMessage>& records) {
    std::vector<ChatLine>& lines = state_.groupChatLines[id];
    auto ids = lineIDs_.find(id);
    bool reordered = false;
    if (ids == lineIDs_.end()) {
        // Lines set from outside a merge are put in order once; merges keep it.
        reordered = !LineOrder::inGroupChatOrder(lines);
        if (reordered) {
            LineOrder::sortGroupChat(lines);
        }
        ids = lineIDs_.emplace(id, GroupChatLines::idsOf(lines)).first;
    }
    const GroupChatLines::Difference difference = GroupChatLines::merge(lines, ids->second, records);
    if (announcedTrim(id, lines)) {
        return;
    }
    if (reordered) {
        emit linesReplaced(id);
        return;
    }
    switch (difference.kind) {
    case GroupChatLines::Difference::Kind::none:
        break;
    case GroupChatLines::Difference::Kind::replaced:
        emit linesReplaced(id);
        break;
    case GroupChatLines::Difference::Kind::inserted:
        emit linesInserted(id, *difference.insertedAt, *difference.insertedAt);
        break;
    case GroupChatLines::Difference::Kind::rows:
        if (difference.changedFirst) {
            emit linesChanged(id, *difference.changedFirst, *difference.changedLast);
        }
        if (difference.appendedFirst) {
            emit linesAppended(id, *difference.appendedFirst, static_cast<int>(lines.size()) - 1);
        }
        break;
    }
}

bool GroupChats::announcedTrim(const std::string& id, std::vector<ChatLine>& lines) {
    if (!KeptLines::trimmed(lines)) {
        return false;
    }
    lineIDs_.erase(id);
    emit linesReplaced(id);
    return true;
}

void GroupChats::changeLine(const std::string& chat, std::size_t row,
                            const std::function<void(ChatLine&)>& change) {
    change(state_.groupChatLines[chat][row]);
    lineIDs_.erase(chat);
    emit linesChanged(chat, static_cast<int>(row), static_cast<int>(row));
}

void GroupChats::received(const GroupChatMessage& record) {
    const std::string& id = record.chat;
    // The server tells of every chat the member joins before its lines: a line for any other chat is
    // not the member's to see, and would open a window onto a chat they are not in.
    if (!state_.groupChats.contains(id)) {
        Log::session().info("group chat line for " + id + " dropped: not a chat the member is in");
        return;
    }
    const std::vector<GroupChatMessage> shown = withSendersChecked(id, {record});
    log(id, shown, GroupChatLogMarks::Arrival::alone);
    // Both numbers absent counts as the member's own line.
    const bool news =
        record.kind == GroupChatMessage::message && record.fromNumber != session_.account().accountNumber();
    // Someone who said their piece, or left, is no longer writing.
    if (news || record.kind == GroupChatMessage::left) {
        changeTypers(id, utf8Of(record.from), false);
    }
    // The time and the unread count move together: one change of the chat.
    const bool unseen = news && !state_.visibleGroupChats.contains(id);
    changeChat(id, [&](GroupChat& chat) {
        const bool later = chat.lastAt != record.at;
        chat.lastAt = record.at;
        if (unseen) {
            chat.unread = chat.unread.value_or(0) + 1;
        }
        return later || unseen;
    });
    if (state_.groupChatLines.contains(id)) {
        merge(id, shown);
        noteOtherAccounts(id, {record});
    }
    if (!news) {
        return;
    }
    sounds_->play(SoundEvent::groupMessage);
    if (state_.visibleGroupChats.contains(id)) {
        markGroupChatReadSoon(id);
        return;
    }
    if (const auto known = state_.groupChats.find(id);
        known != state_.groupChats.end() && known->second.muted.value_or(false)) {
        return;
    }
    // Within the same bound as every window the member did not ask for.
    session_.conversations().openUnaskedGroupChat(id);
}

void GroupChats::markGroupChatReadSoon(const std::string& id) {
    if (!markedSoon_.insert(id).second) {
        return;
    }
    QTimer::singleShot(0, this, [this, id] {
        markedSoon_.erase(id);
        markGroupChatRead(id);
    });
}

void GroupChats::markGroupChatRead(const std::string& id) {
    const auto lines = state_.groupChatLines.find(id);
    if (!state_.visibleGroupChats.contains(id) || lines == state_.groupChatLines.end()) {
        return;
    }
    const std::optional<int64_t> newest = GroupChatLines::newestSeq(lines->second);
    if (!newest) {
        return;
    }
    changeChat(id, [](GroupChat& chat) {
        if (chat.unread.value_or(0) <= 0) {
            return false;
        }
        chat.unread = 0;
        return true;
    });
    session_.send(client::MarkGroupChatRead{.chat = id, .through = *newest});
}

std::vector<ReportedLine> GroupChats::groupChatEvidence(const std::string& chat, int64_t limit) const {
    const auto lines = state_.groupChatLines.find(chat);
    if (lines == state_.groupChatLines.end()) {
        return {};
    }
    return reportedLines(lines->second, limit, false, [this](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message && !session_.operators().isHost(utf8Of(line.from));
    });
}

// The member's requests. Most answers are the changed chat, which the dispatcher applies; the
// requests pass it and any refusal to the caller.

void GroupChats::request(const ClientMessage& message, GroupChatDone done, OtherAnswer other) {
    session_.request(
        message,
        [this, done, other](const ServerMessage& reply) {
            if (const auto* state = std::get_if<server::GroupChatState>(&reply)) {
                // The member's answer, which the dispatcher stores next: their chat.
                state_.unaskedChats.expect(state->chat.id);
                if (done) {
                    done(std::optional<GroupChat>(state->chat));
                }
                return Reply::shared;
            }
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                if (done) {
                    done(Refusal{refusalSaid(*error)});
                }
                return Reply::taken;
            }
            if (other == OtherAnswer::unreadable) {
                return Reply::unexpected;
            }
            if (done) {
                done(std::optional<GroupChat>());
            }
            return Reply::shared;
        },
        [done] {
            if (done) {
                done(Refusal{Sentence::words(ChatClient::lostConnectionReason)});
            }
        });
}

void GroupChats::createGroupChat(const std::string& name, const std::vector<std::string>& members,
                                 GroupChatDone done) {
    std::optional<std::string> trimmed = unicode::trimmedBlanks(name);
    if (trimmed->empty()) {
        trimmed.reset();
    }
    request(client::CreateGroupChat{.name = trimmed, .members = members}, std::move(done));
}

void GroupChats::inviteToGroupChat(const std::string& chat, const std::string& name, GroupChatDone done) {
    request(client::InviteToGroupChat{.chat = chat, .name = name}, std::move(done));
}

void GroupChats::renameGroupChat(const std::string& chat, const std::string& name, GroupChatDone done) {
    request(client::RenameGroupChat{.chat = chat, .name = name}, std::move(done));
}

void GroupChats::answerGroupChatInvite(const std::string& chat, bool accept) {
    // The invitation goes at once, whatever the answer brings.
    dropInvite(chat);
    request(
        client::AnswerGroupChatInvite{.chat = chat, .accept = accept},
        [this, accept](const Answer<std::optional<GroupChat>>& answer) {
            if (const Sentence* refusal = refusalOf(answer)) {
                session_.setLastError(*refusal);
                return;
            }
            const auto& joined = std::get<std::optional<GroupChat>>(answer);
            if (accept && joined) {
                if (const WindowOpener& open = session_.openGroupChatWindow()) {
                    open(joined->id, WindowOpening::byAnswer);
                }
            }
        },
        // A declined invitation has no chat to answer with; whatever the server says instead is news.
        accept ? OtherAnswer::unreadable : OtherAnswer::passedOn);
}

void GroupChats::muteGroupChat(const std::string& chat, bool muted) {
    // The returned chat carries the new mute flag; nothing changes here before it.
    request(client::MuteGroupChat{.chat = chat, .muted = muted}, {});
}

void GroupChats::leaveGroupChat(const std::string& chat) {
    // The server's groupChatLeft takes the chat away.
    session_.send(client::LeaveGroupChat{.chat = chat});
}

void GroupChats::sendToGroupChat(const std::string& chat, const std::string& text,
                                 const std::vector<TextStyle::Span>& spans) {
    const std::optional<TextStyle> style = FormattingSettings::myStyle(defaults_, spans, text);
    const auto lineNow = [&](ChatLineDelivery delivery) {
        return ChatLine::now(session_.account().screenName(), text, ChatLine::Kind::message,
                             std::move(delivery), style);
    };
    const auto append = [&](const ChatLine& line) {
        const bool began = !state_.groupChatLines.contains(chat);
        std::vector<ChatLine>& lines = state_.groupChatLines[chat];
        lines.push_back(line);
        if (began || announcedTrim(chat, lines)) {
            emit linesReplaced(chat);
        } else {
            const int row = static_cast<int>(lines.size()) - 1;
            emit linesAppended(chat, row, row);
        }
    };
    if (const std::optional<std::string_view> refusal = ConnectionStatus::sendRefusal(session_.state())) {
        append(lineNow(ChatLineDelivery::failed(Sentence::words(*refusal))));
        return;
    }
    sounds_->play(SoundEvent::imSent);
    const ChatLine line = lineNow(ChatLineDelivery::sending());
    append(line);

    // The member's line, by its place in the chat, while it is still there.
    const auto place = [this, chat, id = line.id]() -> std::optional<std::size_t> {
        const auto lines = state_.groupChatLines.find(chat);
        if (lines == state_.groupChatLines.end()) {
            return std::nullopt;
        }
        const auto found = std::find_if(lines->second.begin(), lines->second.end(),
                                        [&](const ChatLine& candidate) { return candidate.id == id; });
        if (found == lines->second.end()) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(found - lines->second.begin());
    };
    const auto change = [this, chat](std::size_t index, const std::function<void(ChatLine&)>& edit) {
        changeLine(chat, index, edit);
    };
    session_.request(
        client::SendToGroupChat{.chat = chat, .text = text, .style = style},
        [place, change](const ServerMessage& reply) {
            const std::optional<std::size_t> index = place();
            if (!index) {
                // A reply for a line that is gone is consumed and changes nothing.
                return Reply::taken;
            }
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                change(*index,
                       [&](ChatLine& own) { own.delivery = ChatLineDelivery::failed(refusalSaid(*error)); });
                return Reply::taken;
            }
            if (const auto* sent = std::get_if<server::Sent>(&reply)) {
                // A group chat keeps no line for later: even a stored answer means delivered.
                change(*index, [&](ChatLine& own) {
                    own.serverID = sent->id;
                    own.time = ChatLine::date(sent->at);
                    own.delivery = ChatLineDelivery::delivered();
                });
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        [place, change] {
            if (const std::optional<std::size_t> index = place()) {
                change(*index, [](ChatLine& own) {
                    own.delivery =
                        ChatLineDelivery::failed(Sentence::words(ChatClient::lostConnectionReason));
                });
            }
        });
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_group_chats.cpp"
