// Strangers' conversations under the one keeping rule (stranger_keeping.hpp): those that no window shows
// and whose sender is off the buddy list are ordered by their newest news, and past the bound the oldest
// is let go when the chat log holds its every line, or dropped. A window that shows a let-go one again
// reads its lines back from the log.
#include "clientkit/outside/network_connection.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/records/kept_lines.hpp"
#include "clientkit/session/session_services.hpp"
#include "oscar/oscar.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace velmorin {

void NetworkConnection::noteNews(const std::string& key) {
    if (shown_.contains(key) || buddies_.contains(key)) {
        strangers_.forget(key);
        return;
    }
    strangers_.use(key);
    while (strangers_.size() > keptStrangers) {
        const std::string oldest = *strangers_.takeOldest();
        if (!letGo(oldest)) {
            conversations_.erase(oldest);
            typing_.erase(oldest);
            if (networks_ && networks_->conversationDropped()) {
                // Copied: what it runs may replace the hook.
                const auto dropped = networks_->conversationDropped();
                dropped(id_, oldest);
            }
        }
    }
}

void NetworkConnection::forgetNews(const std::string& key) {
    strangers_.forget(key);
}

bool NetworkConnection::letGo(const std::string& key) {
    const auto conversation = conversations_.find(key);
    if (conversation == conversations_.end() || !services_->transcripts ||
        !services_->transcripts->readsBackLinesOf(logOf(key))) {
        return false;
    }
    // Only the stranger's own lines, which went to the log as they came; the member's lines carry a
    // delivery that lives only here. Their days are found when they are read back.
    std::vector<Date> times;
    for (const ChatLine& line : conversation->second) {
        if (line.kind != ChatLine::Kind::message || OSCAR::normalize(utf8Of(line.from)) != key) {
            return false;
        }
        times.push_back(line.time);
    }
    // Let go before and written to again since: the earlier lines' days are still to be read back.
    std::vector<Date>& kept = inLogOnly_.at(key);
    inLogOnly_.refresh(key);
    kept.insert(kept.end(), times.begin(), times.end());
    if (kept.size() > KeptLines::keptLines) {
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(KeptLines::keptLines));
    }
    conversations_.erase(conversation);
    typing_.erase(key);
    return true;
}

void NetworkConnection::readBack(const std::string& key) {
    const std::vector<Date>* found = inLogOnly_.find(key);
    std::vector<Date> days;
    for (const Date time : *found) {
        if (const std::optional<Date> day = services_->transcripts->logDay(time);
            day && std::find(days.begin(), days.end(), *day) == days.end()) {
            days.push_back(*day);
        }
    }
    inLogOnly_.erase(key);
    services_->transcripts->recentInBackground(
        Transcripts::IM{.me = account_.logName(), .buddy = key}, static_cast<int64_t>(KeptLines::keptLines),
        1, QDateTime::currentDateTimeUtc(), days,
        [self = QPointer<NetworkConnection>(this), key](std::vector<ChatLine> logged) {
            if (self == nullptr || logged.empty()) {
                return;
            }
            std::vector<ChatLine>& lines = self->conversations_[key];
            // The log is read beside the writer: a line shown since may be in it already, and is shown once.
            std::erase_if(logged, [&](const ChatLine& old) {
                return std::any_of(lines.begin(), lines.end(),
                                   [&](const ChatLine& line) { return line.repeats(old); });
            });
            logged.insert(logged.end(), lines.begin(), lines.end());
            lines = std::move(logged);
            emit self->conversationReadBack(QString::fromStdString(key));
        });
}

} // namespace velmorin
