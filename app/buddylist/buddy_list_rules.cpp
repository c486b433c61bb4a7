/*
 * Works out what the buddy list window says or shows next from values its caller passes in,
 * keeping no state between calls.
 */
#include "app/buddylist/buddy_list_rules.hpp"

#include "app/widgets/time/time_texts.hpp"
#include "clientkit/buddylist/merged_group.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QDateTime>

namespace velmorin::BuddyListRules {

std::variant<std::string, Sentence> addPrefill(const std::string& pending, const Buddies& buddies,
                                               const std::string& screenName) {
    // Tested before the list, so the member's own name gets this answer even if it is also a
    // buddy.
    if (MergedGroups::sameName(pending, screenName)) {
        return Sentence("You can't add yourself as a buddy.");
    }
    // Relies on the map being keyed by lowercased names: "AnnaB" is looked up as "annab". An entry
    // without a name is shown as typed.
    if (const auto buddy = buddies.find(unicode::lowercased(pending)); buddy != buddies.end()) {
        return Sentence::outside(buddy->second.name.empty() ? pending : buddy->second.name) +
               " is already your buddy.";
    }
    return pending;
}

NewcomerSheet newcomerSheet(bool recoveryCode, bool interests) {
    if (recoveryCode) {
        return NewcomerSheet::recoveryCode;
    }
    return interests ? NewcomerSheet::interests : NewcomerSheet::none;
}

QString statsLine(const PublicStats& stats) {
    return QStringLiteral("%1 online \u00B7 %2 chatting").arg(stats.online).arg(stats.chatting);
}

QString statsTooltip(const PublicStats& stats) {
    QString text = QStringLiteral("Most ever online at once: %1").arg(stats.peakOnline);
    // Scaled by 1000 and cut to a whole number: 12.3456 becomes 12345. Without a peak time the
    // text stays empty and the line ends after the count.
    const QString at =
        stats.peakAt ? TimeTexts::shortDateTime(static_cast<int64_t>(*stats.peakAt * 1000.0)) : QString();
    if (!at.isEmpty()) {
        text += QStringLiteral(", on ") + at;
    }
    return text;
}

} // namespace velmorin::BuddyListRules
