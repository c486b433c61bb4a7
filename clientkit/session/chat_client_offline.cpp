// IMs that reach the session besides live delivery: those the server kept while the member was signed
// off, and the history that brings over the IMs of the member's other devices. Both join the
// conversations without showing an IM twice; and the bookkeeping of names, numbers and the newest IM.
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <unordered_map>

namespace velmorin {
namespace {

// The lines of the conversations one history page reaches, by what a repeat must share (text, kind and
// second), so that telling whether an IM repeats a shown line costs the same however long the talk.
// ChatLine::repeats has the last word on every candidate.
class RepeatIndex {
public:
    explicit RepeatIndex(const Conversations& conversations) : conversations_(conversations) {}

    bool repeats(const std::string& key, const ChatLine& line) {
        const std::vector<ChatLine>& lines = conversations_.linesOf(key);
        Indexed& indexed = upToDate(key, lines);
        const auto [first, last] = indexed.byBucket.equal_range(bucket(line));
        return std::any_of(first, last, [&](const auto& entry) { return lines[entry.second].repeats(line); });
    }

private:
    struct Indexed {
        std::size_t lines = 0;
        QUuid last;
        std::unordered_multimap<std::size_t, std::size_t> byBucket;
    };

    static std::size_t bucket(const ChatLine& line) {
        const auto second =
            std::chrono::duration_cast<std::chrono::seconds>(line.time.time_since_epoch()).count();
        return line.text.hash() ^ (std::hash<int64_t>{}(second)*31 + static_cast<std::size_t>(line.kind));
    }

    // Lines appended since the last look are added; lines put anywhere else (the chat log's recent lines
    // for a conversation met for the first time) start the conversation's index again.
    Indexed& upToDate(const std::string& key, const std::vector<ChatLine>& lines) {
        Indexed& indexed = byKey_[key];
        if (indexed.lines > lines.size() ||
            (indexed.lines > 0 && lines[indexed.lines - 1].id != indexed.last)) {
            indexed = Indexed{};
        }
        for (std::size_t at = indexed.lines; at < lines.size(); ++at) {
            indexed.byBucket.emplace(bucket(lines[at]), at);
        }
        indexed.lines = lines.size();
        indexed.last = lines.empty() ? QUuid() : lines.back().id;
        return indexed;
    }

    const Conversations& conversations_;
    std::unordered_map<std::string, Indexed> byKey_;
};

} // namespace

void ChatClient::noteIM(std::optional<int64_t> at) {
    if (at) {
        conversations_->noteIMAt(*at);
    }
}

void ChatClient::receiveOffline(const std::vector<OfflineMessage>& list) {
    std::vector<std::string> senders;
    // Looked up by name, so that a long list of senders costs no more than its length.
    std::set<std::string> named;
    std::vector<std::string> ids;
    for (const OfflineMessage& message : list) {
        ids.push_back(message.id);
        const std::string key = unicode::lowercased(utf8Of(message.from));
        if (conversations_->holdsServerID(key, message.id)) {
            continue;
        }
        const ChatLine line = ChatLine::make({.from = message.from,
                                              .text = message.text,
                                              .time = ChatLine::date(message.at),
                                              .serverID = message.id,
                                              .arrivedOffline = true,
                                              .style = message.style,
                                              .action = message.action});
        const std::string filed =
            fileLineFrom(
                {.name = utf8Of(message.from), .number = message.fromNumber, .formerly = message.formerly},
                line)
                .key;
        logIMLine(filed, line, utf8Of(message.from));
        noteIM(message.at);
        if (named.insert(utf8Of(message.from)).second) {
            senders.push_back(utf8Of(message.from));
        }
    }
    Log::session().info("received " + std::to_string(list.size()) + " offline message(s)");
    if (!senders.empty()) {
        environment_.services.sounds->play(SoundEvent::imReceived);
        for (const std::string& sender : senders) {
            conversations_->openUnasked(sender);
        }
    }
    // Every id, shown or not, so that the server stops keeping them; whatever it answers is taken. Ids
    // left unacknowledged come again at the next sign-on.
    request(
        client::AckOffline{.ids = std::move(ids)}, [](const ServerMessage&) { return Reply::taken; },
        nothingWaits());
}

void ChatClient::catchUp(const std::vector<HistoryIM>& messages, bool more,
                         const std::vector<IMRead>& reads) {
    // In place: a page's reads must not copy every conversation's mark.
    for (const IMRead& read : reads) {
        conversations_->raiseMark(unicode::lowercased(read.with), read.through);
    }

    KeySet touched;
    RepeatIndex shown(*conversations_);
    for (const HistoryIM& message : messages) {
        noteIM(message.at);
        const bool mine =
            account_->state().accountNumber && *account_->state().accountNumber == message.fromNumber;
        const std::string& peer = mine ? message.to : utf8Of(message.from);
        const int64_t peerNumber = mine ? message.toNumber : message.fromNumber;
        const std::string key = unicode::lowercased(peer);
        if (conversations_->holdsServerID(key, message.id)) {
            continue;
        }
        // Another's number is the identity check's to take, below: taken here first, it would leave
        // the check nothing to compare.
        if (mine) {
            buddyList_->remember(peer, peerNumber);
        }
        const ChatLine line = ChatLine::make({.from = message.from,
                                              .text = message.text,
                                              .time = ChatLine::date(message.at),
                                              .serverID = message.id,
                                              .style = message.style,
                                              .action = message.action});
        // A line this device showed before the server had given it an identifier.
        if (shown.repeats(key, line)) {
            continue;
        }
        // Another's line is checked as a live one is: a history page names its sender as freely.
        std::string filed = key;
        if (mine) {
            conversations_->appendLine(key, line);
        } else {
            filed = fileLineFrom({.name = peer, .number = peerNumber}, line).key;
        }
        // Logged with the account the server says it was with, whoever the name's conversation is with.
        Transcripts::IM log = imLog(filed, peer);
        log.number = peerNumber;
        environment_.services.transcripts->recordUnlessLogged(line, log);
        touched.insert(filed);
    }
    if (!touched.empty()) {
        for (const std::string& key : touched) {
            conversations_->changeLines(key, [](std::vector<ChatLine>& lines) {
                std::stable_sort(lines.begin(), lines.end(),
                                 [](const ChatLine& a, const ChatLine& b) { return a.time < b.time; });
            });
        }
    }
    Log::session().info("caught up on " + std::to_string(messages.size()) + " IM(s) from other devices");

    if (!more || messages.empty()) {
        conversations_->setHistorySince(std::nullopt);
        return;
    }
    if (historyPagesAsked_ >= IMRules::mostHistoryPages) {
        Log::session().error("IM history still had more after " + std::to_string(historyPagesAsked_) +
                             " pages; stopped catching up until the next sign-on");
        conversations_->setHistorySince(std::nullopt);
        return;
    }
    const std::optional<int64_t> next =
        IMRules::nextHistorySince(messages.back().at, conversations_->state().historySince);
    if (!next) {
        Log::session().error("IM history went back before the time asked for; stopped catching up");
        conversations_->setHistorySince(std::nullopt);
        return;
    }
    sendHistoryRequest(*next);
}

void ChatClient::startIMHistoryCatchUp() {
    historyPagesAsked_ = 0;
    if (conversations_->state().newestIMAt) {
        sendHistoryRequest(*conversations_->state().newestIMAt);
    }
}

void ChatClient::sendHistoryRequest(int64_t since) {
    ++historyPagesAsked_;
    conversations_->setHistorySince(since);
    send(client::GetIMHistory{.since = since});
}

} // namespace velmorin
