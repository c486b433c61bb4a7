// What a connection does with its session's events, and the conversation operations of the windows.
#include "clientkit/logging/log.hpp"
#include "clientkit/outside/aim_icons.hpp"
#include "clientkit/outside/network_connection.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/session_services.hpp"
#include "oscar/oscar.hpp"
#include "protocol/records/outside_bytes.hpp"

namespace velmorin {
namespace {

// A conversation silent for longer than this greets the next message with the first-message sound.
constexpr auto firstMessageSilence = std::chrono::seconds(900);
// For this long after signedOnAs, buddyChanged still updates the list but plays no door sounds.
// With a sign-on at second 100, a buddy coming online at 105 is silent and one at 106 is heard.
constexpr auto quietAfterSignOn = std::chrono::seconds(5);

// Written to the chat log only: the shown line carries the same news in its delivery.
constexpr std::string_view storedNote = "saved for delivery when they sign on";
// The reason is appended straight behind this, in handle and in requestRanOut, hence the trailing
// space.
constexpr const char* notDeliveredNote = "not delivered: ";

QString qkey(const std::string& key) {
    return QString::fromStdString(key);
}

// The raw hash bytes in a string, so that they can be a set entry and a request key. It isn't
// readable text and may hold zero bytes, so it doesn't belong in a log line.
std::string iconKey(const Bytes& hash) {
    return {hash.begin(), hash.end()};
}

} // namespace

// The branch is picked at compile time from the event's type. A return inside the lambda ends the
// handling of this event. The final else takes whatever type has no branch of its own, so a new
// event with a reason field would count as a sign-off until it gets one.
void NetworkConnection::handle(const OSCAREvent& event) {
    std::visit(
        [this](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, OSCAREvent::Progress>) {
                setState(State::connecting(e.text));
            } else if constexpr (std::is_same_v<T, OSCAREvent::SignedOn>) {
                signedOnAs(e.screenName);
            } else if constexpr (std::is_same_v<T, OSCAREvent::BuddyList>) {
                setGroups(e.groups);
                if (session_) {
                    // A map of its own, because the names are rewritten before it replaces the
                    // list. Each name is noted first, then looked up, so a buddy listed in bare
                    // normalized form gets the spelling seen earlier.
                    std::map<std::string, OSCARBuddy> buddies = session_->buddies();
                    for (auto& [key, buddy] : buddies) {
                        noteSpelling(buddy.name);
                        buddy.name = spelled(buddy.name);
                    }
                    setBuddies(std::move(buddies));
                }
            } else if constexpr (std::is_same_v<T, OSCAREvent::Buddy>) {
                buddyChanged(e.buddy);
            } else if constexpr (std::is_same_v<T, OSCAREvent::Message>) {
                received(e.message);
            } else if constexpr (std::is_same_v<T, OSCAREvent::Typing>) {
                // Any state but typing clears the entry.
                setTypingEntry(OSCAR::normalize(e.from), e.state == OSCARTyping::typing);
            } else if constexpr (std::is_same_v<T, OSCAREvent::Sent>) {
                // Nothing is pending when the id is unknown or its time already ran out in
                // requestRanOut. The answer is then ignored, and the line keeps the failure it
                // shows.
                const auto pending = settle(e.id);
                if (!pending) {
                    return;
                }
                // Kept after the acknowledgement because a refusal may still follow; refused()
                // finds the line here then.
                sent_.put(e.id, *pending);
                setDelivery(e.stored ? ChatLine::Delivery::stored() : ChatLine::Delivery::delivered(),
                            pending->key, pending->line);
                // A stored message shows that the service does keep messages for this buddy, which
                // lifts an earlier mark to the contrary.
                if (e.stored) {
                    keptForOffline(pending->key, true);
                }
                if (e.stored) {
                    record(
                        ChatLine::make(
                            {.text = std::string(storedNote), .kind = ChatLine::Kind::system, .time = now()}),
                        pending->key);
                }
            } else if constexpr (std::is_same_v<T, OSCAREvent::NotSent>) {
                // Covers both a message still waiting for its answer and one already shown as
                // delivered or stored.
                const auto pending = refused(e.id);
                if (!pending) {
                    return;
                }
                setDelivery(ChatLine::Delivery::failed(e.reason), pending->key, pending->line);
                // Only a message sent while the buddy was listed as offline says anything about
                // offline keeping. A refusal of one to an online buddy or a stranger leaves the
                // mark alone.
                if (pending->forOffline) {
                    keptForOffline(pending->key, false);
                }
                ChatLine note = ChatLine::system(notDeliveredNote + e.reason);
                note.time = now();
                record(note, pending->key);
            } else if constexpr (std::is_same_v<T, OSCAREvent::AutoResponseSent>) {
                const std::string key = OSCAR::normalize(e.to);
                ChatLine line = ChatLine::make({.from = screenName_,
                                                .text = e.text,
                                                .kind = ChatLine::Kind::autoResponse,
                                                .time = now()});
                // Logged before it is appended, since append takes the line by move.
                record(line, key);
                append(key, std::move(line));
            } else if constexpr (std::is_same_v<T, OSCAREvent::Info>) {
                // Goes through answerInfo, which drops an answer about a name that has no entry in
                // infos_.
                answerInfo(OSCAR::normalize(e.info.name), Info{e.info});
            } else if constexpr (std::is_same_v<T, OSCAREvent::InfoUnavailable>) {
                answerInfo(OSCAR::normalize(e.name), Info{Info::Unavailable{e.reason}});
            } else if constexpr (std::is_same_v<T, OSCAREvent::BuddyIcon>) {
                iconArrived(e.hash, e.data);
            } else if constexpr (std::is_same_v<T, OSCAREvent::Problem>) {
                setProblem(e.text);
            } else if constexpr (std::is_same_v<T, OSCAREvent::ListFull>) {
                // Said once a sign-on, in the diagnostic log only: the member's list is as it was.
                Log::connection().info("AIM: " + account_.host + " sent a buddy list longer than the " +
                                       std::to_string(e.kept) + " entries kept; the rest is dropped");
            } else if constexpr (std::is_same_v<T, OSCAREvent::Miss>) {
                if (networks_) {
                    networks_->noteMiss(e.miss, account_.host, AIMProtocols::rawValue(account_.kind));
                }
            } else {
                signedOff(e.reason);
            }
        },
        event.value);
}

// Takes the message out of sending_ and ends its wait for an answer. Whoever comes first, Sent,
// NotSent or the timeout, gets the entry; a later caller gets nothing, so one message isn't
// settled twice.
std::optional<NetworkConnection::Pending> NetworkConnection::settle(uint64_t message) {
    const auto entry = sending_.find(message);
    if (entry == sending_.end()) {
        return std::nullopt;
    }
    // Copied before the erase, which destroys the entry.
    Pending pending = entry->second;
    sending_.erase(entry);
    requests_.answered({OutsideRequests::Kind::message, std::to_string(message)});
    return pending;
}

// Looks among the unanswered messages first, then among the acknowledged ones. Message 7 that was
// answered by Sent sits in sent_; a NotSent for 7 after that finds it there, and its line turns
// from delivered to failed. The entry is removed, so a second refusal changes nothing.
std::optional<NetworkConnection::Pending> NetworkConnection::refused(uint64_t message) {
    if (auto pending = settle(message)) {
        return pending;
    }
    const Pending* sent = sent_.find(message);
    if (sent == nullptr) {
        return std::nullopt;
    }
    Pending pending = *sent;
    sent_.erase(message);
    return pending;
}

// The server's own form of the name replaces the one held so far, and later outgoing lines carry
// it. Retry count and deadline belong to the attempt that just succeeded, so both are cleared
// here.
void NetworkConnection::signedOnAs(const std::string& name) {
    if (screenName_ != name) {
        screenName_ = name;
        emit screenNameChanged();
    }
    setState(State::online());
    retryAttempt_ = 0;
    if (signOnDeadline_) {
        signOnDeadline_->stop();
    }
    // Without timers quietUntil_ isn't set, and buddyChanged treats no moment as quiet.
    if (services_->timers != nullptr) {
        quietUntil_ = services_->timers->now() + quietAfterSignOn;
    }
    // The idle time the member had before this sign-on reaches the server now.
    if (idleSince_ && session_) {
        perform(session_->setIdle(idleSince_));
    }
    Log::connection().info("AIM: signed on to " + account_.host);
    startKeepAlive();
}

// Remembers how a name is written, under its normalized key. A name equal to its key carries no
// spelling, so it is stored only when nothing is known yet: if "Sky Fox" normalizes to "skyfox", a
// later bare "skyfox" doesn't overwrite "Sky Fox". A name that normalizes to nothing is skipped.
void NetworkConnection::noteSpelling(const std::string& name) {
    const std::string key = OSCAR::normalize(name);
    if (key.empty() || (name == key && spellings_.contains(key))) {
        return;
    }
    spellings_.put(key, name);
}

// Only a bare name is replaced by the remembered spelling; one that comes with its own spelling is
// returned as it is.
std::string NetworkConnection::spelled(const std::string& name) const {
    const std::string key = OSCAR::normalize(name);
    return name == key ? spellings_.valueOr(key, name) : name;
}

// Handles an incoming message in a fixed order: spelling, line, choice of sound, log,
// conversation, typing, sound, window. The window hook comes last so that the conversation already
// holds the line when a window opens on it.
void NetworkConnection::received(const OSCARMessage& message) {
    const std::string key = OSCAR::normalize(message.from);
    const Date at = now();
    noteSpelling(message.from);
    // A message with a sending time of its own was held while the member was away: it shows that
    // time and is marked as arrived offline. Without one, the time is now.
    ChatLine line =
        ChatLine::make({.from = spelled(message.from),
                        .text = message.text,
                        .kind = message.autoResponse ? ChatLine::Kind::autoResponse : ChatLine::Kind::message,
                        .time = message.sentAt.value_or(at),
                        .arrivedOffline = message.sentAt.has_value()});
    const auto conversation = conversations_.find(key);
    // Decided before append, which would make the new line the last one. The silence is counted to
    // now, not to sentAt: with the last line at 12:00:00, a message at 12:15:00 gets the ordinary
    // sound and one at 12:15:01 the first-message sound.
    const bool first = conversation == conversations_.end() || conversation->second.empty() ||
                       conversation->second.back().time < at - firstMessageSilence;
    record(line, key);
    append(key, std::move(line));
    // The message ends the sender's typing, even if no typing event says so.
    setTypingEntry(key, false);
    play(first ? SoundEvent::imFirst : SoundEvent::imReceived);
    if (networks_ && networks_->openIM()) {
        // Copied: opening a window may replace the hook.
        const auto open = networks_->openIM();
        open(id_, key);
    }
}

// Takes one buddy's news into the list, then brings icon, typing and sound into line with it. The
// list signal is sent only when something differs from what was held.
void NetworkConnection::buddyChanged(const OSCARBuddy& given) {
    noteSpelling(given.name);
    OSCARBuddy buddy = given;
    buddy.name = spelled(given.name);
    const std::string key = OSCAR::normalize(buddy.name);
    const auto present = buddies_.find(key);
    // Read before the list is overwritten, as the sound depends on the change. A buddy not listed
    // so far counts as offline, so a first sighting online plays the door opening and a first
    // sighting offline plays nothing.
    const bool wasOnline = present != buddies_.end() && present->second.online;
    if (present == buddies_.end() || present->second != buddy) {
        buddies_[key] = buddy;
        emit buddiesChanged();
    }
    if (buddy.online) {
        lookUpIcon(buddy);
    } else {
        // Somebody who is offline can't be typing, and no further typing event need come to clear
        // it.
        setTypingEntry(key, false);
    }
    const bool quiet =
        services_->timers != nullptr && quietUntil_ && services_->timers->now() <= *quietUntil_;
    if (!quiet && buddy.online != wasOnline) {
        play(buddy.online ? SoundEvent::doorOpen : SoundEvent::doorClose);
    }
}

// Without a hash the icon is removed, with a cached file it is set at once, and otherwise it is
// asked for. While the request runs the icon shown so far stays; iconArrived puts the new one in
// place.
void NetworkConnection::lookUpIcon(const OSCARBuddy& buddy) {
    const std::string key = OSCAR::normalize(buddy.name);
    if (!buddy.iconHash || buddy.iconHash->empty()) {
        setIconFile(key, std::nullopt);
        return;
    }
    if (const auto file = AIMIcons::cached(*buddy.iconHash)) {
        setIconFile(key, file);
        return;
    }
    // One request per hash and sign-on, however many buddies share it.
    if (session_ && session_->canShowIcons() && !iconsAsked_.contains(iconKey(*buddy.iconHash))) {
        // Holds the hash until requestRanOut erases it, so other buddies with the same hash don't
        // ask again while the answer is awaited.
        iconsAsked_.insert(iconKey(*buddy.iconHash));
        requests_.asked({OutsideRequests::Kind::icon, iconKey(*buddy.iconHash)});
        perform(session_->fetchIcon(buddy.name, *buddy.iconHash));
    }
}

void NetworkConnection::iconArrived(const Bytes& hash, const Bytes& data) {
    // Marked as answered even if saving fails below: the server did reply, and the request mustn't
    // run out.
    requests_.answered({OutsideRequests::Kind::icon, iconKey(hash)});
    const auto file = AIMIcons::save(
        QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())), hash);
    if (!file) {
        return;
    }
    // The answer is matched by hash, so one picture serves each buddy that has it. The keys are
    // collected first because setIconFile emits a signal, and a listener that changes buddies_
    // would upset a running loop over it.
    std::vector<std::string> sharing;
    for (const auto& [key, buddy] : buddies_) {
        if (buddy.iconHash == hash) {
            sharing.push_back(key);
        }
    }
    for (const std::string& key : sharing) {
        setIconFile(key, file);
    }
}

// Shows the line at once as sending; handle or requestRanOut settles its delivery later by the
// message id. When signed off, the line is still shown, marked as failed, but it isn't logged or
// sent.
void NetworkConnection::sendIM(const std::string& key, const std::string& text) {
    const std::string name = displayName(key);
    ChatLine line = ChatLine::make({.from = screenName_,
                                    .text = text,
                                    .kind = ChatLine::Kind::message,
                                    .time = now(),
                                    .delivery = ChatLine::Delivery::sending()});
    if (session_ && isOnline()) {
        const auto buddy = buddies_.find(key);
        // True only for a listed buddy who is offline now. It is kept with the message because the
        // buddy may have signed on by the time a refusal comes.
        const bool forOffline = buddy != buddies_.end() && !buddy->second.online;
        SentIM sent = session_->sendIM(name, text);
        // Taken before the line is moved into the conversation; setDelivery finds the line by it.
        const QUuid lineID = line.id;
        record(line, key);
        append(key, std::move(line));
        // Registered before the outputs are performed below, so the message is already known when
        // anything answers it.
        sending_[sent.id] = Pending{key, lineID, forOffline};
        requests_.asked({OutsideRequests::Kind::message, std::to_string(sent.id)});
        play(SoundEvent::imSent);
        perform(sent.outputs);
        return;
    }
    line.delivery = ChatLine::Delivery::failed(notSignedOnText());
    append(key, std::move(line));
}

// Marks the conversation as shown, which takes it out of the strangers' ordering. Lines that were
// let go to the log come back later, in the background. The signal is sent only when no
// conversation was held, and an empty one is created first so that listeners find it.
void NetworkConnection::startConversation(const std::string& key) {
    shown_.insert(key);
    forgetNews(key);
    if (inLogOnly_.contains(key)) {
        readBack(key);
    }
    if (!conversations_.contains(key)) {
        conversations_[key];
        emit conversationStarted(qkey(key));
    }
}

void NetworkConnection::conversationClosed(const std::string& key) {
    // Closing a conversation that wasn't shown does nothing. Otherwise its key is no longer in
    // shown_ when noteNews looks, so a stranger's conversation joins the ordering again as the
    // newest and may push out an older one.
    if (shown_.erase(key) > 0 && conversations_.contains(key)) {
        noteNews(key);
    }
}

// Tries the buddy list, then the newest line this person wrote, then the remembered spelling, and
// falls back to the key. The result is also what is sent to the server as the name.
std::string NetworkConnection::displayName(const std::string& key) const {
    if (const auto buddy = buddies_.find(key); buddy != buddies_.end()) {
        return buddy->second.name;
    }
    if (const auto conversation = conversations_.find(key); conversation != conversations_.end()) {
        for (auto line = conversation->second.rbegin(); line != conversation->second.rend(); ++line) {
            // The conversation holds the member's lines too; comparing the normalized sender skips
            // them.
            if (OSCAR::normalize(utf8Of(line->from)) == key) {
                return spelled(utf8Of(line->from));
            }
        }
    }
    // Signed off, the list is gone but the buddy's own spelling isn't.
    return spellings_.valueOr(key, key);
}

void NetworkConnection::setTyping(const std::string& key, bool typing) {
    if (session_) {
        perform(session_->setTyping(displayName(key), typing ? OSCARTyping::typing : OSCARTyping::none));
    }
}

void NetworkConnection::fetchInfo(const std::string& key) {
    if (session_ && isOnline()) {
        // Set before the request goes out: answerInfo accepts an answer only for a key already in
        // infos_, and the loading entry also starts the wait that requestRanOut ends.
        setInfo(key, Info{Info::Loading{}});
        perform(session_->fetchInfo(displayName(key)));
        return;
    }
    setInfo(key, Info{Info::Unavailable{notSignedOnText()}});
}

std::optional<Sentence> NetworkConnection::addBuddy(const std::string& name,
                                                    const std::optional<std::string>& group) {
    // What edit returns goes back to the caller here; the other list changes below discard it.
    return edit([&](AIMSession& session) { return session.addBuddy(name, group); });
}

// The rows these act on are there only while the account is on; one gone by the time a menu's
// choice lands is gone with its account's list, which says the account is off.
void NetworkConnection::removeBuddy(const std::string& key) {
    const std::string name = displayName(key);
    (void)edit([&](AIMSession& session) { return session.removeBuddy(name); });
}

void NetworkConnection::moveBuddy(const std::string& key, const std::string& group) {
    const std::string name = displayName(key);
    (void)edit([&](AIMSession& session) { return session.moveBuddy(name, group); });
}

void NetworkConnection::renameGroup(const std::string& from, const std::string& to) {
    (void)edit([&](AIMSession& session) { return session.renameGroup(from, to); });
}

// Finds the line by its id, since its place shifts when the conversation is trimmed. If the
// conversation or the line is gone by now, nothing happens, and an unchanged delivery sends no
// signal.
void NetworkConnection::setDelivery(const ChatLine::Delivery& delivery, const std::string& key,
                                    const QUuid& line) {
    const auto conversation = conversations_.find(key);
    if (conversation == conversations_.end()) {
        return;
    }
    for (ChatLine& existing : conversation->second) {
        if (existing.id == line) {
            if (!(existing.delivery == delivery)) {
                existing.delivery = delivery;
                emit lineChanged(qkey(key), line);
            }
            return;
        }
    }
}

// The line goes in before noteNews, which may let go of older strangers' conversations and erase
// them from the map; the reference to the lines isn't used after that. The signal comes last, with
// the id saved before the move.
void NetworkConnection::append(const std::string& key, ChatLine line) {
    const QUuid id = line.id;
    std::vector<ChatLine>& lines = conversations_[key];
    lines.push_back(std::move(line));
    // A window reads a trimmed conversation afresh, as its row count no longer follows.
    KeptLines::trimmed(lines);
    noteNews(key);
    emit lineAppended(qkey(key), id);
}

void NetworkConnection::record(const ChatLine& line, const std::string& key) {
    if (services_->transcripts) {
        services_->transcripts->record(line, logOf(key));
    }
}

// The stranger mark follows the buddy list at the moment of the call, so it can change for the
// same key when the buddy is added or removed.
Transcripts::IM NetworkConnection::logOf(const std::string& key) const {
    return Transcripts::IM{.me = account_.logName(), .buddy = key, .stranger = !buddies_.contains(key)};
}

void NetworkConnection::play(SoundEvent sound) {
    if (services_->sounds) {
        services_->sounds->play(sound);
    }
}

void NetworkConnection::setTypingEntry(const std::string& key, bool typing) {
    // Typing shows only in a conversation's window, or beside a buddy: a stranger's with neither is not kept.
    if (typing && !buddies_.contains(key) && !conversations_.contains(key) && !shown_.contains(key)) {
        return;
    }
    // The set of typists is bounded: inserting one may push out the oldest. That one's window must
    // be told as well, or it would go on showing somebody as typing.
    std::optional<std::string> letGo;
    const bool changed =
        typing ? typing_.insert(key, [&](const std::string& oldest) { letGo = oldest; }) : typing_.erase(key);
    if (letGo) {
        emit typingChanged(qkey(*letGo));
    }
    if (changed) {
        emit typingChanged(qkey(key));
    }
}

// No file means no icon. In both directions the signal is sent only if the entry really changed,
// so repeated news about a buddy doesn't redraw it.
void NetworkConnection::setIconFile(const std::string& key, std::optional<QString> file) {
    const auto present = icons_.find(key);
    if (!file) {
        if (present != icons_.end()) {
            icons_.erase(present);
            emit iconChanged(qkey(key));
        }
        return;
    }
    if (present == icons_.end() || present->second != *file) {
        icons_[key] = *file;
        emit iconChanged(qkey(key));
    }
}

void NetworkConnection::setInfo(const std::string& key, Info info) {
    // Every info passes here: one that starts loading waits for its answer, any other is one.
    if (std::holds_alternative<Info::Loading>(info.value)) {
        requests_.asked({OutsideRequests::Kind::info, key});
    } else {
        requests_.answered({OutsideRequests::Kind::info, key});
    }
    const auto present = infos_.find(key);
    // The wait above is renewed or ended even if the info is the same. Asking twice in a row sets
    // loading twice, but listeners hear of it once.
    if (present == infos_.end() || !(present->second == info)) {
        infos_[key] = std::move(info);
        emit infoChanged(qkey(key));
    }
}

void NetworkConnection::answerInfo(const std::string& key, Info info) {
    // Only an info the member asked for is kept: a server naming somebody else each time fills nothing.
    if (!infos_.contains(key)) {
        return;
    }
    setInfo(key, std::move(info));
}

// Keeps the set of buddies for whom a message was refused while they were offline. A second
// refusal for the same key finds it already there and sends no signal; a stored message takes it
// out.
void NetworkConnection::keptForOffline(const std::string& key, bool kept) {
    const bool changed = kept ? refusedKeeping_.erase(key) > 0 : refusedKeeping_.insert(key).second;
    if (changed) {
        emit keepsForOfflineChanged();
    }
}

// Ends whatever waited on the request, by its kind, with the text that no answer came.
void NetworkConnection::requestRanOut(const OutsideRequests::Request& request) {
    Log::connection().info("AIM: " + account_.host + " gave no answer to a request in " +
                           std::to_string(answerTimeout.count()) + "s");
    switch (request.kind) {
    case OutsideRequests::Kind::info:
        // Only an entry that is still loading is replaced; an info that has arrived stays.
        if (const auto info = infos_.find(request.key);
            info != infos_.end() && std::holds_alternative<Info::Loading>(info->second.value)) {
            setInfo(request.key, Info{Info::Unavailable{noAnswerText()}});
        }
        return;
    case OutsideRequests::Kind::message:
        // The key is the message id as sendIM wrote it with to_string. Settling removes the
        // message, so a Sent or NotSent that comes after this finds nothing and the line stays
        // failed.
        if (const auto pending = settle(std::stoull(request.key))) {
            setDelivery(ChatLine::Delivery::failed(noAnswerText()), pending->key, pending->line);
            ChatLine note = ChatLine::system(Sentence::words(std::string(notDeliveredNote)) + noAnswerText());
            note.time = now();
            record(note, pending->key);
        }
        return;
    case OutsideRequests::Kind::icon:
        // No window waits on an icon: it may be asked for again at the buddy's next news.
        iconsAsked_.erase(request.key);
        return;
    }
}

Sentence NetworkConnection::noAnswerText() const {
    return Sentence::of("No answer from %1 in ", {account_.serviceName()}) +
           Sentence::words(std::to_string(answerTimeout.count())) + " seconds.";
}

Sentence NetworkConnection::notSignedOnText() const {
    return Sentence::of("You're not signed on to %1.", {account_.serviceName()});
}

} // namespace velmorin
