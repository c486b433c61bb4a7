// One-to-one conversations: their keys, the prefill from the chat logs, and the IM windows that are
// open now and are reopened after the next sign-on.
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// Holds the lines of each conversation by key, an index of server IDs built on demand, and the
// names of open IM windows, saved per account in the user defaults. Changes to the conversations
// emit conversationsChanged(), after which a key not yet in recentLinesAdded gets its one prefill
// from the transcripts. Changes made in bulk clear the index, while appendLine() extends it.
// Window names go through currentKey() when saved and come back through openIMWindow_ in
// reopenIMs().
constexpr std::string_view openIMsKey = "openIMs";
// Renames followed at most, so that a cycle of renames ends.
constexpr int renameBudget = 10;
constexpr int64_t recentLineLimit = 20;
constexpr int64_t recentLineDays = 2;

using SavedIMs = std::map<std::string, std::vector<std::string>>;

SavedIMs savedIMs(const UserDefaults& defaults) { return defaults.stringListMap(openIMsKey).value_or(SavedIMs{}); }

} // namespace

void ChatClient::setConversations(const Conversations& value) {
    if (values_.conversations != value) {
        values_.conversations = value;
        serverIDs_.clear();
        emit conversationsChanged();
    }
    // Runs even for an equal value: keys passed over while the screen name was empty are still
    // unmarked and can be filled now.
    addRecentLines();
}

void ChatClient::changeConversations(const std::function<void(Conversations&)>& change) {
    change(values_.conversations);
    // The callback may remove or replace lines in any conversation, so every index is dropped and
    // holdsServerID() rebuilds it when next asked.
    serverIDs_.clear();
    emit conversationsChanged();
    addRecentLines();
}

void ChatClient::appendLine(const std::string& key, const ChatLine& line) {
    values_.conversations[key].push_back(line);
    if (line.serverID) {
        // Without an index there is nothing to update: a later holdsServerID() builds it from the
        // lines, this one included.
        if (const auto ids = serverIDs_.find(key); ids != serverIDs_.end()) {
            ids->second.insert(*line.serverID);
        }
    }
    emit conversationsChanged();
    // Only a conversation met for the first time takes lines from the chat log.
    if (!values_.recentLinesAdded.contains(key)) {
        addRecentLines();
    }
}

const std::vector<ChatLine>& ChatClient::linesOf(const std::string& key) const {
    // Static, so that the reference returned for an unknown key stays valid after the call.
    static const std::vector<ChatLine> none;
    const auto found = values_.conversations.find(key);
    return found != values_.conversations.end() ? found->second : none;
}

bool ChatClient::holdsServerID(const std::string& key, const std::string& id) {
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

std::string ChatClient::currentKey(std::string_view key) const {
    std::string current(key);
    // With a renamed to b and b to c, "a" gives "c" after two moves. A cycle raises no error: the
    // key reached at the tenth move is returned.
    for (int moves = 0; moves < renameBudget; ++moves) {
        const auto next = values_.renamedKeys.find(current);
        if (next == values_.renamedKeys.end() || next->second == current) {
            break;
        }
        current = next->second;
    }
    return current;
}

void ChatClient::startConversation(const std::string& key) {
    if (values_.conversations.contains(key)) {
        return;
    }
    changeConversations([&](Conversations& conversations) { conversations[key]; });
}

void ChatClient::addRecentLines() {
    // Leaves before anything is marked, so these keys stay due for a prefill once a name is known.
    if (account_->state().screenName.empty()) {
        return;
    }
    std::vector<std::string> fresh;
    for (const auto& [key, lines] : values_.conversations) {
        if (!values_.recentLinesAdded.contains(key)) {
            fresh.push_back(key);
        }
    }
    if (fresh.empty()) {
        return;
    }
    // Marked before any is filled: the fill changes the conversations and runs this again.
    values_.recentLinesAdded.insert(fresh.begin(), fresh.end());
    const Transcripts& logs = *environment_.services.transcripts;
    // The keys are already marked here, so turning recent lines on later does not fill them.
    if (!logs.showsRecent()) {
        return;
    }
    for (const std::string& key : fresh) {
        const auto existing = values_.conversations.find(key);
        const std::vector<ChatLine> current = existing != values_.conversations.end() ? existing->second : std::vector<ChatLine>{};
        std::string buddy = key;
        if (const auto shown = buddyList_->shownName(key)) {
            buddy = *shown;
        } else {
            // The key is lowercase, so the newest line from that sender supplies the spelling: for
            // key "robin", a line from "Robin" gives "Robin". Without a match the key itself is
            // used.
            const auto newest = std::find_if(current.rbegin(), current.rend(), [&](const ChatLine& line) {
                return unicode::lowercased(line.from) == key;
            });
            if (newest != current.rend()) {
                buddy = newest->from;
            }
        }
        std::vector<ChatLine> recent =
            logs.recent(account_->state().screenName, buddy, recentLineLimit, recentLineDays, QDateTime::currentDateTimeUtc());
        if (recent.empty()) {
            continue;
        }
        recent.insert(recent.end(), current.begin(), current.end());
        changeConversations([&](Conversations& conversations) { conversations[key] = std::move(recent); });
    }
}

void ChatClient::imWindowOpened(const std::string& name) {
    values_.openIMs.insert(name);
    saveOpenIMs();
}

void ChatClient::imWindowClosed(const std::string& name) {
    // The windows the system closes while quitting stay saved, to open again next time.
    if (isQuitting) {
        return;
    }
    values_.openIMs.erase(name);
    saveOpenIMs();
}

void ChatClient::saveOpenIMs() {
    if (values_.imAccount.empty()) {
        return;
    }
    // All accounts share one stored map, so it is read whole and written back with only this
    // account's entry changed.
    SavedIMs saved = savedIMs(defaults_);
    if (values_.openIMs.empty()) {
        saved.erase(values_.imAccount);
    } else {
        // A set, so names that lead to one key are saved once: with x renamed to y and both open,
        // only y is kept.
        KeySet keys;
        for (const std::string& name : values_.openIMs) {
            keys.insert(currentKey(name));
        }
        saved[values_.imAccount] = std::vector<std::string>(keys.begin(), keys.end());
    }
    defaults_.set(openIMsKey, saved);
}

void ChatClient::reopenIMs() {
    // The account is marked even if nothing was saved, and a repeated call for it stops here.
    if (!values_.reopenedIMs.insert(values_.imAccount).second) {
        return;
    }
    // A local copy, so a window that saves the list again while opening does not disturb the loop.
    const SavedIMs saved = savedIMs(defaults_);
    const auto names = saved.find(values_.imAccount);
    if (names == saved.end()) {
        return;
    }
    for (const std::string& name : names->second) {
        if (openIMWindow_) {
            openIMWindow_(name);
        }
    }
}

// Removes the lists of every account. The open names held by a session stay, so its next save
// writes them again.
void ChatClient::forgetOpenIMs(UserDefaults& defaults) { defaults.remove(openIMsKey); }

} // namespace velmorin
