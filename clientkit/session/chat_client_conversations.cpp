// One-to-one conversations: their keys, the prefill from the chat logs, and the IM windows that are
// open now and are reopened after the next sign-on.
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>

namespace velmorin {
namespace {

constexpr std::string_view openIMsKey = "openIMs";
// Renames followed at most, so that a cycle of renames ends.
constexpr int renameBudget = 10;
constexpr int64_t recentLineLimit = 20;
constexpr int64_t recentLineDays = 2;

using SavedIMs = std::map<std::string, std::vector<std::string>>;

SavedIMs savedIMs(const UserDefaults& defaults) { return defaults.stringListMap(openIMsKey).value_or(SavedIMs{}); }

} // namespace

void ChatClient::setConversations(const Conversations& value) {
    if (conversations_ != value) {
        conversations_ = value;
        emit conversationsChanged();
    }
    addRecentLines();
}

void ChatClient::changeConversations(const std::function<void(Conversations&)>& change) {
    change(conversations_);
    emit conversationsChanged();
    addRecentLines();
}

std::string ChatClient::currentKey(std::string_view key) const {
    std::string current(key);
    for (int moves = 0; moves < renameBudget; ++moves) {
        const auto next = renamedKeys_.find(current);
        if (next == renamedKeys_.end() || next->second == current) {
            break;
        }
        current = next->second;
    }
    return current;
}

void ChatClient::startConversation(const std::string& key) {
    if (conversations_.contains(key)) {
        return;
    }
    changeConversations([&](Conversations& conversations) { conversations[key]; });
}

void ChatClient::addRecentLines() {
    if (screenName_.empty()) {
        return;
    }
    std::vector<std::string> fresh;
    for (const auto& [key, lines] : conversations_) {
        if (!recentLinesAdded_.contains(key)) {
            fresh.push_back(key);
        }
    }
    if (fresh.empty()) {
        return;
    }
    // Marked before any is filled: the fill changes the conversations and runs this again.
    recentLinesAdded_.insert(fresh.begin(), fresh.end());
    const Transcripts& logs = *environment_.services.transcripts;
    if (!logs.showsRecent()) {
        return;
    }
    for (const std::string& key : fresh) {
        const auto existing = conversations_.find(key);
        const std::vector<ChatLine> current = existing != conversations_.end() ? existing->second : std::vector<ChatLine>{};
        std::string buddy = key;
        if (const auto presence = buddies_.find(key); presence != buddies_.end()) {
            buddy = presence->second.name;
        } else {
            const auto newest = std::find_if(current.rbegin(), current.rend(), [&](const ChatLine& line) {
                return unicode::lowercased(line.from) == key;
            });
            if (newest != current.rend()) {
                buddy = newest->from;
            }
        }
        std::vector<ChatLine> recent =
            logs.recent(screenName_, buddy, recentLineLimit, recentLineDays, QDateTime::currentDateTimeUtc());
        if (recent.empty()) {
            continue;
        }
        recent.insert(recent.end(), current.begin(), current.end());
        changeConversations([&](Conversations& conversations) { conversations[key] = std::move(recent); });
    }
}

void ChatClient::imWindowOpened(const std::string& name) {
    openIMs_.insert(name);
    saveOpenIMs();
}

void ChatClient::imWindowClosed(const std::string& name) {
    // The windows the system closes while quitting stay saved, to open again next time.
    if (isQuitting) {
        return;
    }
    openIMs_.erase(name);
    saveOpenIMs();
}

void ChatClient::saveOpenIMs() {
    if (imAccount_.empty()) {
        return;
    }
    SavedIMs saved = savedIMs(defaults_);
    if (openIMs_.empty()) {
        saved.erase(imAccount_);
    } else {
        KeySet keys;
        for (const std::string& name : openIMs_) {
            keys.insert(currentKey(name));
        }
        saved[imAccount_] = std::vector<std::string>(keys.begin(), keys.end());
    }
    defaults_.set(openIMsKey, saved);
}

void ChatClient::reopenIMs() {
    if (!reopenedIMs_.insert(imAccount_).second) {
        return;
    }
    const SavedIMs saved = savedIMs(defaults_);
    const auto names = saved.find(imAccount_);
    if (names == saved.end()) {
        return;
    }
    for (const std::string& name : names->second) {
        if (openIMWindow_) {
            openIMWindow_(name);
        }
    }
}

void ChatClient::forgetOpenIMs(UserDefaults& defaults) { defaults.remove(openIMsKey); }

} // namespace velmorin
