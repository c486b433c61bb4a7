// IMs that reach the session besides live delivery: those the server kept while the member was signed
// off, and the history that brings over the IMs of the member's other devices. Both join the
// conversations without showing an IM twice; and the bookkeeping of names, numbers and the newest IM.
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/im_rules.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {
void ChatClient::noteIM(std::optional<int64_t> at) {
    if (at) {
        conversations_->noteIMAt(*at);
    }
}

void ChatClient::receiveOffline(const std::vector<OfflineMessage>& list) {
    std::vector<std::string> senders;
    std::vector<std::string> ids;
    for (const OfflineMessage& message : list) {
        ids.push_back(message.id);
        const std::string key = unicode::lowercased(message.from);
        if (conversations_->holdsServerID(key, message.id)) {
            continue;
        }
        checkIdentity(message.from, message.fromNumber, message.formerly);
        const ChatLine line = ChatLine::make({
            .from = message.from,
            .text = message.text,
            .time = ChatLine::date(message.at),
            .serverID = message.id,
            .arrivedOffline = true,
            .style = message.style,
            .action = message.action});
        addIMLine(key, line, message.from);
        noteIM(message.at);
        if (std::find(senders.begin(), senders.end(), message.from) == senders.end()) {
            senders.push_back(message.from);
        }
    }
    Log::session().info("received " + std::to_string(list.size()) + " offline message(s)");
    if (!senders.empty()) {
        environment_.services.sounds->play(SoundEvent::imReceived);
        for (const std::string& sender : senders) {
            if (openIMWindow_) {
                openIMWindow_(sender);
            }
        }
    }
    // Every id, shown or not, so that the server stops keeping them; whatever it answers is taken. Ids
    // left unacknowledged come again at the next sign-on.
    request(client::AckOffline{.ids = std::move(ids)}, [](const ServerMessage&) { return Reply::taken; },
            nothingWaits());
}

void ChatClient::catchUp(const std::vector<HistoryIM>& messages, bool more, const std::vector<IMRead>& reads) {
    KeyedNumber marks = conversations_->state().markedRead;
    for (const IMRead& read : reads) {
        IMRules::raiseMark(marks, unicode::lowercased(read.with), read.through);
    }
    conversations_->setMarkedRead(marks);

    KeySet touched;
    for (const HistoryIM& message : messages) {
        noteIM(message.at);
        const bool mine = account_->state().accountNumber && *account_->state().accountNumber == message.fromNumber;
        const std::string& peer = mine ? message.to : message.from;
        const int64_t peerNumber = mine ? message.toNumber : message.fromNumber;
        const std::string key = unicode::lowercased(peer);
        if (conversations_->holdsServerID(key, message.id)) {
            continue;
        }
        buddyList_->remember(peer, peerNumber);
        const ChatLine line =
            ChatLine::make({
                .from = message.from,
                .text = message.text,
                .time = ChatLine::date(message.at),
                .serverID = message.id,
                .style = message.style,
                .action = message.action});
        // A line this device showed before the server had given it an identifier.
        const auto held = conversations_->state().conversations.find(key);
        if (held != conversations_->state().conversations.end() &&
            std::any_of(held->second.begin(), held->second.end(),
                        [&](const ChatLine& shown) { return shown.repeats(line); })) {
            continue;
        }
        conversations_->appendLine(key, line);
        environment_.services.transcripts->recordUnlessLogged(line, Transcripts::IM{.me = account_->state().screenName, .buddy = peer});
        touched.insert(key);
    }
    if (!touched.empty()) {
        conversations_->changeConversations([&](LinesByKey& conversations) {
            for (const std::string& key : touched) {
                std::vector<ChatLine>& lines = conversations[key];
                std::stable_sort(lines.begin(), lines.end(),
                                 [](const ChatLine& a, const ChatLine& b) { return a.time < b.time; });
            }
        });
    }
    Log::session().info("caught up on " + std::to_string(messages.size()) + " IM(s) from other devices");

    if (!more || messages.empty()) {
        conversations_->setHistorySince(std::nullopt);
        return;
    }
    const std::optional<int64_t> next = IMRules::nextHistorySince(messages.back().at, conversations_->state().historySince);
    if (!next) {
        Log::session().error("IM history went back before the time asked for; stopped catching up");
        conversations_->setHistorySince(std::nullopt);
        return;
    }
    sendHistoryRequest(*next);
}

void ChatClient::startIMHistoryCatchUp() {
    if (conversations_->state().newestIMAt) {
        sendHistoryRequest(*conversations_->state().newestIMAt);
    }
}

void ChatClient::sendHistoryRequest(int64_t since) {
    conversations_->setHistorySince(since);
    send(client::GetIMHistory{.since = since});
}

} // namespace velmorin
