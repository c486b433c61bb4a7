#include "clientkit/session/models/conversations.hpp"

#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/im_rules.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/records/packed_lines.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace velmorin {
namespace {

constexpr std::string_view openIMsKey = "openIMs";
// Renames followed at most, so that a cycle of renames ends.
constexpr int renameBudget = 10;
constexpr int64_t recentLineLimit = 20;
constexpr int64_t recentLineDays = 2;
// A conversation let go while it waited may be opened days later: its lines are looked for further back.
constexpr int64_t waitingLineDays = 31;

using SavedIMs = std::map<std::string, std::vector<std::string>>;

SavedIMs savedIMs(const UserDefaults& defaults) {
    return defaults.stringListMap(openIMsKey).value_or(SavedIMs{});
}

} // namespace

Conversations::Conversations(ChatClient& session, UserDefaults& defaults,
                             std::shared_ptr<Transcripts> transcripts, std::shared_ptr<SoundPlayer> sounds,
                             QObject* parent)
    : QObject(parent), session_(session), defaults_(defaults), transcripts_(std::move(transcripts)),
      sounds_(std::move(sounds)) {}

const std::vector<Lived<Conversations>>& Conversations::lifetimes() {
    static const std::vector<Lived<Conversations>> table{
        // The account's talks wait for its return across a sign-off, and go for another account.
        lived<&State::conversations>(Lifetime::account, &Conversations::conversationsEnded),
        lived<&State::typing>(Lifetime::connection, &Conversations::typingChanged),
        lived<&State::markedRead>(Lifetime::signOn, &Conversations::markedReadChanged),
        lived<&State::buzzes>(Lifetime::account, &Conversations::buzzesEnded),
        lived<&State::renamedKeys>(Lifetime::account, &Conversations::renamedKeysChanged),
        lived<&State::renamedNames, Conversations>(Lifetime::account, nullptr),
        lived<&State::loadsRecentIMs>(Lifetime::installation, &Conversations::loadsRecentIMsChanged),
        lived<&State::historySince, Conversations>(Lifetime::signOn, nullptr),
        lived<&State::newestIMAt, Conversations>(Lifetime::signOn, nullptr),
        lived<&State::recentLinesAdded, Conversations>(Lifetime::account, nullptr),
        lived<&State::openIMs, Conversations>(Lifetime::installation, nullptr),
        lived<&State::openOutsideIMs, Conversations>(Lifetime::installation, nullptr),
        lived<&State::waiting>(Lifetime::account, &Conversations::waitingChanged),
        lived<&State::waitingDropped>(Lifetime::account, &Conversations::waitingChanged),
        lived<&State::reopenedIMs, Conversations>(Lifetime::installation, nullptr),
        lived<&State::imAccount, Conversations>(Lifetime::account, nullptr),
    };
    return table;
}

void Conversations::conversationsEnded() {
    serverIDs_.clear();
    byNews_.clear();
    unlogged_.clear();
    readBackOn_.clear();
    packed_.clear();
    emit conversationsChanged();
}

void Conversations::buzzesEnded() {
    byBuzz_.clear();
    emit buzzesChanged();
}

void Conversations::setTypingOf(const std::string& key, bool typing) {
    // Someone let go past the bound stopped typing as far as the member can tell.
    std::optional<std::string> stopped;
    const bool changed = typing
                             ? state_.typing.insert(key, [&](const std::string& oldest) { stopped = oldest; })
                             : state_.typing.erase(key);
    if (stopped) {
        emit peerTypingChanged(*stopped);
    }
    if (changed) {
        emit peerTypingChanged(key);
    }
}

void Conversations::raiseMark(const std::string& key, int64_t at) {
    if (IMRules::raiseMark(state_.markedRead, key, at)) {
        emit markedReadChanged();
    }
}

void Conversations::addBuzz(const std::string& key) {
    ++state_.buzzes[key];
    // Only an open window shows a count: its count is kept apart, and of the others only the newest stay.
    if (shownInWindow(key)) {
        byBuzz_.forget(key);
    } else {
        byBuzz_.use(key);
    }
    while (byBuzz_.size() > keptBuzzes) {
        const std::string oldest = *byBuzz_.takeOldest();
        if (!shownInWindow(oldest)) {
            state_.buzzes.erase(oldest);
        }
    }
    emit buzzesChanged();
}

void Conversations::setConversations(const LinesByKey& value) {
    if (state_.conversations != value || !packed_.empty()) {
        state_.conversations = value;
        packed_.clear();
        serverIDs_.clear();
        emit conversationsChanged();
    }
    addRecentLines();
}

void Conversations::note(const std::string& name, Sentence text) {
    appendLine(unicode::lowercased(name), ChatLine::system(std::move(text)));
}

void Conversations::changeConversations(const std::function<void(LinesByKey&)>& change) {
    change(state_.conversations);
    serverIDs_.clear();
    emit conversationsChanged();
    addRecentLines();
}

void Conversations::moveLines(const std::string& from, const std::string& to) {
    const auto moved = state_.conversations.find(from);
    if (moved == state_.conversations.end()) {
        return;
    }
    std::vector<ChatLine> lines = std::move(moved->second);
    state_.conversations.erase(moved);
    serverIDs_.erase(from);
    const bool added = putBefore(to, std::move(lines));
    emit conversationRemoved(from);
    if (added) {
        emit conversationAdded(to);
    }
    emit linesReplaced(to);
}

bool Conversations::putBefore(const std::string& key, std::vector<ChatLine> lines) {
    serverIDs_.erase(key);
    const auto [entry, added] = state_.conversations.try_emplace(key);
    lines.insert(lines.end(), std::make_move_iterator(entry->second.begin()),
                 std::make_move_iterator(entry->second.end()));
    entry->second = std::move(lines);
    return added;
}

void Conversations::appendLine(const std::string& key, const ChatLine& line) {
    bringBack(key);
    const auto [entry, added] = state_.conversations.try_emplace(key);
    entry->second.push_back(line);
    if (line.serverID) {
        if (const auto ids = serverIDs_.find(key); ids != serverIDs_.end()) {
            ids->second.insert(*line.serverID);
        }
    }
    if (added) {
        emit conversationAdded(key);
    }
    if (KeptLines::trimmed(entry->second)) {
        serverIDs_.erase(key);
        emit linesReplaced(key);
    } else {
        const int row = static_cast<int>(entry->second.size()) - 1;
        emit linesAppended(key, row, row);
    }
    // Only a conversation met for the first time takes lines from the chat log.
    addRecentLinesTo(key);
    if (!transcripts_->showsRecent()) {
        unlogged_.insert(key);
    }
    letGoSoon(key);
}

void Conversations::letGoSoon(const std::string& key) {
    byNews_.use(key);
    if (byNews_.size() <= keptUnseen || letGoQueued_) {
        return;
    }
    letGoQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        letGoQueued_ = false;
        letGoUnseen();
    });
}

void Conversations::letGoUnseen() {
    const Date now = std::chrono::system_clock::now();
    while (byNews_.size() > keptUnseen) {
        // One the member may see stays, and is looked at again at its next news or when its window closes.
        const std::string key = *byNews_.takeOldest();
        std::optional<LetGo> letGo = howToLetGo(key, now);
        if (!letGo) {
            continue;
        }
        const auto found = state_.conversations.find(key);
        const bool drops = letGo->packs && !transcripts_->showsRecent();
        if (letGo->packs && !drops) {
            // Past the bound the oldest packed is dropped, and stops waiting.
            packed_.put(key, PackedLines::packed(found->second),
                        [this](const std::string& oldest, const std::string&) { dropped(oldest); });
        } else if (!letGo->alsoOn.empty()) {
            // Where as many let go are read back from is kept; an older one reads the recent days alone.
            readBackOn_.put(key, std::move(letGo->alsoOn));
        }
        state_.conversations.erase(found);
        state_.recentLinesAdded.erase(key);
        unlogged_.erase(key);
        serverIDs_.erase(key);
        emit conversationRemoved(key);
        if (drops) {
            dropped(key);
        }
    }
}

void Conversations::dropped(const std::string& key) {
    if (state_.waiting.remove({WaitingConversation::Kind::im, key})) {
        ++state_.waitingDropped;
        emit waitingChanged();
    }
}

void Conversations::boundWaiting() {
    while (state_.waiting.strangers() > keptUnseen) {
        const WaitingConversation oldest = *state_.waiting.oldestStranger();
        state_.waiting.remove(oldest);
        ++state_.waitingDropped;
        // Packed lines go too; lines let go to the log stay there.
        if (oldest.kind == WaitingConversation::Kind::im) {
            packed_.erase(oldest.key);
        }
    }
}

void Conversations::bringBack(const std::string& key) {
    const std::string* found = packed_.find(key);
    if (found == nullptr) {
        return;
    }
    std::vector<ChatLine> lines = PackedLines::unpacked(*found);
    packed_.erase(key);
    // Its lines are all here: the log is not read for them, and it is packed again when let go.
    state_.recentLinesAdded.insert(key);
    unlogged_.insert(key);
    if (putBefore(key, std::move(lines))) {
        emit conversationAdded(key);
    } else {
        emit linesReplaced(key);
    }
    letGoSoon(key);
}

std::optional<Conversations::LetGo> Conversations::howToLetGo(const std::string& key, Date now) const {
    const auto found = state_.conversations.find(key);
    if (found == state_.conversations.end() || state_.typing.contains(key) || shownInWindow(key) ||
        session_.buddyList().shownName(key)) {
        return std::nullopt;
    }
    const std::vector<ChatLine>& lines = found->second;
    if (!unlogged_.contains(key) && transcripts_->readsBackLinesOf(session_.imLog(key, key))) {
        if (std::optional<std::vector<Date>> alsoOn = logDaysOf(key, lines, now)) {
            return LetGo{.alsoOn = std::move(*alsoOn)};
        }
    }
    // A line still being sent changes when the server answers, which looks for it here.
    const bool sending = std::any_of(lines.begin(), lines.end(), [](const ChatLine& line) {
        return line.delivery.state() == ChatLine::Delivery::State::sending;
    });
    return sending ? std::nullopt : std::optional(LetGo{.packs = true});
}

std::optional<std::vector<Date>>
Conversations::logDaysOf(const std::string& key, const std::vector<ChatLine>& lines, Date now) const {
    // Only what the log gives back: the other member's lines that the session logged, and lines read
    // from the log; never the member's own, whose delivery lives only here, a note of a request, nor an
    // end-to-end line, whose proof a report needs.
    if (lines.size() > static_cast<std::size_t>(recentLineLimit)) {
        return std::nullopt;
    }
    const int64_t days = waits(key) ? waitingLineDays : recentLineDays;
    std::vector<Date> alsoOn;
    for (const ChatLine& line : lines) {
        const bool logged =
            line.fromLog ||
            ((line.kind == ChatLine::Kind::message || line.kind == ChatLine::Kind::autoResponse ||
              line.kind == ChatLine::Kind::buzz) &&
             !line.encrypted && unicode::lowercased(utf8Of(line.from)) == key);
        if (!logged) {
            return std::nullopt;
        }
        if (transcripts_->readsBack(line.time, days, now)) {
            continue;
        }
        // IMs the server kept while the member was away, of any date: read back from the day file they went
        // to.
        const std::optional<Date> day = transcripts_->logDay(line.time);
        if (!day) {
            return std::nullopt;
        }
        if (std::find(alsoOn.begin(), alsoOn.end(), *day) == alsoOn.end()) {
            alsoOn.push_back(*day);
        }
    }
    return alsoOn;
}

bool Conversations::shownInWindow(const std::string& key) const {
    // Asked for each new sender and buzz: the windows' names are lower-cased once per change of them.
    if (openKeysOf_ != state_.openIMs) {
        openKeysOf_ = state_.openIMs;
        openKeys_.clear();
        for (const std::string& name : state_.openIMs) {
            openKeys_.insert(unicode::lowercased(name));
        }
    }
    return openKeys_.contains(key) ||
           std::any_of(openKeys_.begin(), openKeys_.end(),
                       [&](const std::string& opened) { return currentKey(opened) == key; });
}

bool Conversations::changeLine(const std::string& key, const QUuid& id,
                               const std::function<void(ChatLine&)>& change) {
    bringBack(key);
    const auto entry = state_.conversations.find(key);
    if (entry == state_.conversations.end()) {
        return false;
    }
    std::vector<ChatLine>& lines = entry->second;
    // From the end: the lines that change are the newest ones, waiting for the server's answer.
    const auto found =
        std::find_if(lines.rbegin(), lines.rend(), [&](const ChatLine& line) { return line.id == id; });
    if (found == lines.rend()) {
        return false;
    }
    const std::optional<std::string> serverID = found->serverID;
    change(*found);
    if (found->serverID != serverID) {
        serverIDs_.erase(key);
    }
    const int row = static_cast<int>(lines.rend() - found) - 1;
    emit linesChanged(key, row, row);
    return true;
}

void Conversations::changeLines(const std::string& key,
                                const std::function<void(std::vector<ChatLine>&)>& change) {
    bringBack(key);
    const auto [entry, added] = state_.conversations.try_emplace(key);
    change(entry->second);
    KeptLines::trimmed(entry->second);
    serverIDs_.erase(key);
    if (added) {
        emit conversationAdded(key);
    }
    emit linesReplaced(key);
    addRecentLinesTo(key);
}

const std::vector<ChatLine>& Conversations::linesOf(const std::string& key) const {
    static const std::vector<ChatLine> none;
    const auto found = state_.conversations.find(key);
    return found != state_.conversations.end() ? found->second : none;
}

bool Conversations::holdsServerID(const std::string& key, const std::string& id) {
    bringBack(key);
    auto ids = serverIDs_.find(key);
    if (ids == serverIDs_.end()) {
        // Indexed once per conversation and kept up by appendLine(), so that a repeat is found at the
        // same cost however long the talk.
        KeySet indexed;
        for (const ChatLine& line : linesOf(key)) {
            if (line.serverID) {
                indexed.insert(*line.serverID);
            }
        }
        ids = serverIDs_.emplace(key, std::move(indexed)).first;
    }
    return ids->second.contains(id);
}

std::string Conversations::currentKey(std::string_view key) const {
    std::string current(key);
    for (int moves = 0; moves < renameBudget; ++moves) {
        const std::string* next = state_.renamedKeys.find(current);
        if (next == nullptr || *next == current) {
            break;
        }
        current = *next;
    }
    return current;
}

void Conversations::startConversation(const std::string& key) {
    bringBack(key);
    if (state_.conversations.contains(key)) {
        return;
    }
    state_.conversations.try_emplace(key);
    emit conversationAdded(key);
    addRecentLinesTo(key);
}

void Conversations::addRecentLines() {
    if (session_.account().screenName().empty()) {
        return;
    }
    std::vector<std::string> fresh;
    for (const auto& [key, lines] : state_.conversations) {
        if (!state_.recentLinesAdded.contains(key)) {
            fresh.push_back(key);
        }
    }
    fillRecentLines(std::move(fresh));
}

void Conversations::addRecentLinesTo(const std::string& key) {
    // One conversation met for the first time: looking at every other one here would make a flood of new
    // senders cost the square of their number.
    if (!session_.account().screenName().empty() && !state_.recentLinesAdded.contains(key)) {
        fillRecentLines({key});
    }
}

void Conversations::fillRecentLines(std::vector<std::string> fresh) {
    if (fresh.empty()) {
        return;
    }
    // Marked before any is filled: the fill changes the conversations and runs this again.
    state_.recentLinesAdded.insert(fresh.begin(), fresh.end());
    const Transcripts& logs = *transcripts_;
    if (!logs.showsRecent()) {
        return;
    }
    const std::string me = session_.account().screenName();
    for (const std::string& key : fresh) {
        const auto existing = state_.conversations.find(key);
        const std::vector<ChatLine> current =
            existing != state_.conversations.end() ? existing->second : std::vector<ChatLine>{};
        std::string buddy = key;
        if (const auto shown = session_.buddyList().shownName(key)) {
            buddy = *shown;
        } else {
            const auto newest = std::find_if(current.rbegin(), current.rend(), [&](const ChatLine& line) {
                return unicode::lowercased(utf8Of(line.from)) == key;
            });
            if (newest != current.rend()) {
                buddy = utf8Of(newest->from);
            }
        }
        // Read off the main thread; the lines go before whatever the conversation holds when they come,
        // unless it was closed or another account signed on meanwhile.
        const int64_t days = waits(key) ? waitingLineDays : recentLineDays;
        std::vector<Date> alsoOn;
        if (std::vector<Date>* further = readBackOn_.find(key)) {
            alsoOn = std::move(*further);
            readBackOn_.erase(key);
        }
        // With the account the conversation is with: another's lines under the name stay out of it.
        logs.recentInBackground(
            session_.imLog(key, buddy), recentLineLimit, days, QDateTime::currentDateTimeUtc(), alsoOn,
            [self = QPointer<Conversations>(this), me, key](std::vector<ChatLine> recent) {
                if (self == nullptr || recent.empty() || self->session_.account().screenName() != me ||
                    !self->state_.conversations.contains(key)) {
                    return;
                }
                self->changeLines(key, [&](std::vector<ChatLine>& lines) {
                    // The log is read beside the writer: a line shown since the
                    // request may already be in it, and is shown once.
                    std::erase_if(recent, [&](const ChatLine& logged) {
                        return std::any_of(lines.begin(), lines.end(), [&](const ChatLine& line) {
                            return !line.fromLog && line.repeats(logged);
                        });
                    });
                    recent.insert(recent.end(), lines.begin(), lines.end());
                    lines = std::move(recent);
                });
            });
    }
}

void Conversations::imWindowOpened(const std::string& name) {
    state_.openIMs.insert(name);
    const std::string key = unicode::lowercased(name);
    const bool waited = state_.waiting.remove({WaitingConversation::Kind::im, currentKey(key)});
    if (state_.waiting.remove({WaitingConversation::Kind::im, key}) || waited) {
        emit waitingChanged();
    }
    saveOpenIMsSoon();
}

void Conversations::imWindowMoved(const std::string& from, const std::string& to) {
    if (state_.openIMs.erase(from) > 0) {
        state_.openIMs.insert(to);
        saveOpenIMsSoon();
    }
}

bool Conversations::waits(const std::string& key) const {
    return state_.waiting.contains({WaitingConversation::Kind::im, key});
}

void Conversations::stopWaiting(const WaitingConversation& conversation) {
    if (state_.waiting.remove(conversation)) {
        emit waitingChanged();
    }
}

void Conversations::droppedUnseen(const WaitingConversation& conversation) {
    if (state_.waiting.remove(conversation)) {
        ++state_.waitingDropped;
        emit waitingChanged();
    }
}

void Conversations::nameRenamed(const std::string& from, const std::string& name) {
    // One entry for each conversation however often its member renames.
    state_.renamedNames.erase(from);
    state_.renamedNames.put(unicode::lowercased(name), name);
}

std::optional<std::string> Conversations::renamedName(const std::string& key) const {
    const std::string* found = state_.renamedNames.find(key);
    return found != nullptr ? std::optional(*found) : std::nullopt;
}

void Conversations::renameWaiting(const std::string& from, const std::string& to, const std::string& name) {
    if (state_.waiting.rename({WaitingConversation::Kind::im, from},
                              {WaitingConversation::Kind::im, to, name})) {
        emit waitingChanged();
    }
}

void Conversations::openUnasked(const std::string& name) {
    const std::string key = unicode::lowercased(name);
    // A name that leads on to a renamed member's conversation opens the window already open on it.
    const std::string current = currentKey(key);
    const std::string shown = current == key ? name : current;
    const bool buddy = session_.buddyList().shownName(current).has_value();
    openUnasked({.kind = WaitingConversation::Kind::im, .key = current, .name = shown, .buddy = buddy},
                state_.openIMs.contains(key) || state_.openIMs.contains(current), buddy,
                session_.openIMWindow(), shown);
}

void Conversations::openUnaskedGroupChat(const std::string& id) {
    openUnasked({WaitingConversation::Kind::groupChat, id},
                session_.groupChats().state().visibleGroupChats.contains(id), false,
                session_.openGroupChatWindow(), id);
}

void Conversations::openUnaskedOutside(const WaitingConversation& conversation) {
    openUnasked(conversation, state_.openOutsideIMs.contains(conversation.key), conversation.buddy,
                session_.openOutsideIMWindow(), conversation.key);
}

void Conversations::outsideIMWindowOpened(const std::string& target) {
    state_.openOutsideIMs.insert(target);
    stopWaiting({WaitingConversation::Kind::outsideIM, target});
}

void Conversations::outsideIMWindowClosed(const std::string& target) {
    state_.openOutsideIMs.erase(target);
}

void Conversations::openUnasked(const WaitingConversation& conversation, bool open, bool buddy,
                                const WindowOpener& opener, const std::string& value) {
    if (!opener) {
        return;
    }
    if (!open && openWindows() >= (buddy ? unaskedWindows : strangersWindows)) {
        // Already waiting, it moves up to the newest; only a newcomer changes what waits.
        if (state_.waiting.add(conversation)) {
            boundWaiting();
            emit waitingChanged();
        }
        return;
    }
    opener(value, WindowOpening::bySession);
}

std::size_t Conversations::openWindows() const {
    return state_.openIMs.size() + state_.openOutsideIMs.size() +
           session_.groupChats().state().visibleGroupChats.size();
}

void Conversations::imWindowClosed(const std::string& name) {
    // The windows the system closes while quitting stay saved, to open again next time.
    if (ChatClient::isQuitting) {
        return;
    }
    state_.openIMs.erase(name);
    saveOpenIMsSoon();
    // What the window showed is one of the others now, and the newest.
    const std::string key = currentKey(unicode::lowercased(name));
    if (state_.buzzes.contains(key)) {
        byBuzz_.use(key);
    }
    letGoSoon(key);
}

void Conversations::saveOpenIMsSoon() {
    if (saveQueued_) {
        return;
    }
    saveQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        saveQueued_ = false;
        // Once quitting has begun the saved list is the delegate's to keep or forget.
        if (!ChatClient::isQuitting) {
            saveOpenIMs();
        }
    });
}

void Conversations::saveOpenIMs() {
    if (state_.imAccount.empty()) {
        return;
    }
    SavedIMs saved = savedIMs(defaults_);
    if (state_.openIMs.empty()) {
        saved.erase(state_.imAccount);
    } else {
        KeySet keys;
        for (const std::string& name : state_.openIMs) {
            keys.insert(currentKey(name));
        }
        saved[state_.imAccount] = std::vector<std::string>(keys.begin(), keys.end());
    }
    defaults_.set(openIMsKey, saved);
}

void Conversations::reopenIMs() {
    if (state_.reopenedIMs.contains(state_.imAccount)) {
        return;
    }
    const SavedIMs saved = savedIMs(defaults_);
    const auto names = saved.find(state_.imAccount);
    if (names == saved.end()) {
        return;
    }
    // Only an account with windows to bring back is remembered, so the set is no larger than the
    // settings' list: a server welcoming ever other accounts adds nothing to it.
    state_.reopenedIMs.insert(state_.imAccount);
    // Through the same bound as a message's window: a long saved list brings back a few windows, and
    // the rest of its conversations wait for the member.
    for (const std::string& name : names->second) {
        openUnasked(name);
    }
}

void Conversations::forgetOpenIMs(UserDefaults& defaults) {
    defaults.remove(openIMsKey);
}

} // namespace velmorin

// The meta-object code is compiled here, where its header is read anyway, not with every other moc.
#include "moc_conversations.cpp"
