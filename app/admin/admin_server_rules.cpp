/*
 * Turns one server answer into the texts, rows and choices that a pane can show, and turns the
 * operator's picks back into actions. The functions keep no state: each works from its arguments
 * alone, so the caller holds the last answer and the editor texts and passes them in. Editor texts
 * come from fromPreview or refreshed, are then measured against the answer by the "not yet"
 * functions, and leave through textAction. The figures follow one pattern: copy a map or list into
 * a vector, put it in display order, cut it to length, then label it.
 */
#include "app/admin/admin_server_rules.hpp"

#include "app/admin/admin_texts.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "clientkit/countries/country_names.hpp"
#include "protocol/records/admin/approval_mode.hpp"
#include "protocol/records/admin/trimmed_text.hpp"
#include "protocol/records/admin/version_order.hpp"

#include <QString>

#include <algorithm>
#include <array>
#include <sstream>

namespace velmorin::AdminServerRules {
namespace {

using AdminTexts::decimal;

// The input is in milliseconds since the epoch; a value in seconds would land in January 1970.
QString relativeToNow(int64_t milliseconds, const QDateTime& now) {
    return TimeTexts::relative(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC), now);
}

// Runs of white space count as one separator and leading ones are skipped, so no word is empty; a
// blank text gives an empty vector.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// Newest release first.
bool newer(const std::string& a, const std::string& b) {
    // The swapped arguments turn versionOrder's order round. Sorting needs a strict order, so two
    // equal releases must give false both ways.
    return versionOrder(b, a);
}

// These are both the keys looked up in the server's map and the order of the rows. A key that is
// not listed here never gets a row.
constexpr std::array offeredNames{"Mac", "Windows", "Windows .msi", "Linux AppImage", "Linux .deb"};
// Each entry must be spelled as in offeredNames, since offered() walks that list and only asks
// this one whether a missing download still gets a row.
constexpr std::array alwaysListed{"Mac", "Windows", "Linux AppImage"};

// Every unknown platform shares rank 3, so a sort by rank needs a second criterion to order those
// among themselves.
int platformRank(const std::string& platform) {
    if (platform == "mac") {
        return 0;
    }
    if (platform == "windows") {
        return 1;
    }
    return platform == "linux" ? 2 : 3;
}

std::string platformLabel(const std::string& platform) {
    if (platform == "mac") {
        return "Mac";
    }
    if (platform == "windows") {
        return "Windows";
    }
    if (platform == "linux") {
        return "Linux (beta)";
    }
    // An unknown platform gets a capital at the start and after each space: "free bsd" becomes
    // "Free Bsd". Only the bytes a to z change, so the bytes of UTF-8 letters outside ASCII stay
    // whole.
    std::string label = platform;
    bool start = true;
    for (char& c : label) {
        if (start && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        start = c == ' ';
    }
    return label;
}

} // namespace

std::vector<Tile> tiles(const AdminServerInfo& info) {
    const PublicStats& stats = info.stats;
    std::optional<std::string> peak;
    // The date can come out empty even when a time was sent; the tile then has no detail instead
    // of a blank one.
    if (const QString at = stats.peakAt ? TimeTexts::date(*stats.peakAt) : QString(); !at.isEmpty()) {
        peak = at.toStdString();
    }
    // A server that sends no count of waiting pictures is shown as 0, which also keeps the tile
    // from turning red.
    const int64_t pending = info.mediaPending.value_or(0);
    return {
        {"Online", stats.online, decimal(stats.away) + " away", false},
        {"In rooms", stats.chatting, decimal(stats.rooms) + " rooms", false},
        {"Members", stats.accounts, std::nullopt, false},
        {"Peak", stats.peakOnline, peak, false},
        {"Open reports", info.openReports, std::nullopt, info.openReports > 0},
        {"Pictures waiting", pending, std::nullopt, pending > 0},
        {"Banned", info.banned, std::nullopt, false},
        {"Suspended", info.suspended, std::nullopt, false},
    };
}

// Integer division rounds down, so 90000 seconds, or 25 hours, gives "1 day". The "s" is dropped
// exactly when the quotient is 1. Only minutes need a lower bound for that, because 0 to 59
// seconds reads "0 minutes"; the larger units are reached only from 1 upwards.
std::string uptime(int64_t seconds) {
    if (seconds < 3600) {
        const int64_t minutes = seconds / 60;
        return decimal(minutes) + " minute" + (seconds >= 60 && seconds < 120 ? "" : "s");
    }
    if (seconds < 86400) {
        return decimal(seconds / 3600) + " hour" + (seconds < 7200 ? "" : "s");
    }
    return decimal(seconds / 86400) + " day" + (seconds < 172800 ? "" : "s");
}

Sentence summary(const AdminServerInfo& info) {
    Sentence line;
    // The server's name and the operators' names go in through outside(), the pane's own wording
    // through words(); keep the two apart when adding a part. An absent inviteOnly reads as open
    // sign-ups.
    line += Sentence::outside(info.stats.server) +
            Sentence::words(" \u00B7 up " + uptime(info.stats.uptime) + " \u00B7 " +
                            (info.stats.inviteOnly.value_or(false) ? "invite-only" : "open sign-ups") +
                            " \u00B7 operators: ");
    for (std::size_t index = 0; index < info.operators.size(); ++index) {
        line += Sentence::words(index > 0 ? ", " : "") + Sentence::outside(info.operators[index]);
    }
    return line;
}

// `old` must be the answer that came before `fresh`, so call this before replacing the stored one.
// If the old message was "Hi", an editor still holding "Hi" takes the new text, while "Hi all" is
// kept. Without an old answer only empty editors are filled. Each text is decided on its own.
Editors refreshed(const Editors& current, const std::optional<AdminServerInfo>& old,
                  const AdminServerInfo& fresh) {
    Editors out = current;
    if (current.motd.empty() || (old && current.motd == old->motd)) {
        out.motd = OutsideText::bytes(fresh.motd);
    }
    // The old answer may lack rules, so that is checked before the dereference; an editor with
    // text is then treated as typed and kept.
    if (current.rules.empty() || (old && old->rules && current.rules == *old->rules)) {
        out.rules = OutsideText::bytesOr(fresh.rules);
    }
    if (current.hostWelcome.empty() ||
        (old && old->hostWelcome && current.hostWelcome == *old->hostWelcome)) {
        out.hostWelcome = OutsideText::bytesOr(fresh.hostWelcome);
    }
    return out;
}

Editors fromPreview(const std::optional<AdminServerInfo>& preview) {
    if (!preview) {
        return {};
    }
    // The empty message is filled by the first refreshed() call, which replaces any empty editor.
    return {.motd = {},
            .rules = OutsideText::bytesOr(preview->rules),
            .hostWelcome = OutsideText::bytesOr(preview->hostWelcome)};
}

namespace {

// The reasons are returned as views, so they must point at text that lives as long as the program,
// as literals do; a view of a local string would dangle.
constexpr std::string_view unchangedText = "No change to save.";

} // namespace

std::optional<std::string_view> saveMotdNotYet(const std::string& motd, const AdminServerInfo& info) {
    if (motd.empty()) {
        return "Type a welcome message to save it.";
    }
    if (motd == info.motd) {
        return unchangedText;
    }
    return std::nullopt;
}

std::optional<std::string_view> saveRulesNotYet(const std::string& rules, const AdminServerInfo& info) {
    // Trimming serves only the test for blank text. The comparison below uses the text as typed,
    // so one added line break at the end already counts as a change.
    if (trimmedWhiteSpace(rules).empty()) {
        return "Type the house rules to save them.";
    }
    if (info.rules && rules == *info.rules) {
        return unchangedText;
    }
    return std::nullopt;
}

std::optional<std::string_view> saveHostWelcomeNotYet(const std::string& hostWelcome,
                                                      const AdminServerInfo& info) {
    if (trimmedWhiteSpace(hostWelcome).empty()) {
        return "Type a welcome IM to save it.";
    }
    // An absent welcome IM equals no text, not even an empty one, so a first text can be saved.
    if (info.hostWelcome == hostWelcome) {
        return unchangedText;
    }
    return std::nullopt;
}

std::optional<std::string_view> announceNotYet(const std::string& announcement) {
    if (announcement.empty()) {
        return "Type an announcement to send it.";
    }
    return std::nullopt;
}

// Each of these four asks its "not yet" counterpart, so a button and the reason beside it cannot
// disagree. Change the condition there, not here.
bool canSaveMotd(const std::string& motd, const AdminServerInfo& info) {
    return !saveMotdNotYet(motd, info);
}

bool canSaveRules(const std::string& rules, const AdminServerInfo& info) {
    return !saveRulesNotYet(rules, info);
}

bool canSaveHostWelcome(const std::string& hostWelcome, const AdminServerInfo& info) {
    return !saveHostWelcomeNotYet(hostWelcome, info);
}

bool canAnnounce(const std::string& announcement) {
    return !announceNotYet(announcement);
}

std::vector<Choice> approvalChoices(const AdminServerInfo& info) {
    std::vector<Choice> choices{{std::string(ApprovalMode::on), "Everyone's"}};
    // The middle choice appears only when the server sends an approval mode at all, and it
    // mentions new members only when the server also sends a number of days. The picker thus has
    // two or three entries.
    if (info.mediaApprovalMode) {
        choices.push_back({std::string(ApprovalMode::reported),
                           info.mediaNewDays ? "Only new members, and those who've been reported"
                                             : "Only members who've been reported"});
    }
    choices.push_back({std::string(ApprovalMode::off), "Nobody's"});
    return choices;
}

std::string approvalNote(const AdminServerInfo& info) {
    // This test also guards the dereference below: an absent count reads as 0 and returns here.
    if (info.mediaPending.value_or(0) < 1) {
        return "Until approved, only the uploader sees them.";
    }
    return decimal(*info.mediaPending) + " waiting now, under Pictures.";
}

bool showsNewMemberWait(const AdminServerInfo& info) {
    // An absent mode compares unequal, so the wait shows only when the mode is "reported" and the
    // server sends a number of days, even if that number is 0.
    return info.mediaApprovalMode == ApprovalMode::reported && info.mediaNewDays.has_value();
}

std::vector<Choice> newMemberWaitChoices() {
    std::vector<Choice> choices;
    for (const int64_t days : ApprovalMode::newMemberDays) {
        choices.push_back({decimal(days), days == 0 ? "No new-member wait" : decimal(days) + " days"});
    }
    return choices;
}

std::vector<Choice> minimumAgeChoices() {
    std::vector<Choice> choices;
    for (const int64_t age : {13, 16, 18, 21}) {
        choices.push_back({decimal(age), decimal(age) + " or older"});
    }
    return choices;
}

int64_t minimumAge(const AdminServerInfo& info) {
    return info.minimumAge.value_or(AdminServerInfo::defaultMinimumAge);
}

AdminAction approvalAction(const std::string& mode) {
    return AdminAction{.kind = std::string(AdminActionKind::mediaApproval), .text = mode};
}

// The wait travels with the "reported" mode in one action, so sending it names that mode again,
// the one in which showsNewMemberWait lets the picker appear.
AdminAction newMemberWaitAction(int64_t days) {
    return AdminAction{.kind = std::string(AdminActionKind::mediaApproval),
                       .days = static_cast<double>(days),
                       .text = std::string(ApprovalMode::reported)};
}

AdminAction textAction(std::string_view kind, const std::string& text) {
    return AdminAction{.kind = std::string(kind), .text = text};
}

Sentence hostWelcomeTitle(const std::optional<HostAccount>& host) {
    return Sentence::of("Welcome IM from %1", {host ? host->name : OutsideWords("Velmorin")});
}

std::string announceNote(const AdminServerInfo& info) {
    return "Shown as a dialog to the " + decimal(info.stats.online) + " people online now.";
}

std::vector<OfferedRow> offered(const std::map<std::string, std::string>& offered,
                                const std::string& server) {
    const std::vector<std::string> serverWords = words(server);
    // The release is the second word of the server's text: "velmorind 0.36.0" gives "0.36.0". With
    // fewer than two words the running release is unknown, and each download found is marked so.
    const std::optional<std::string> running =
        serverWords.size() >= 2 ? std::optional(serverWords[1]) : std::nullopt;
    std::vector<OfferedRow> rows;
    for (const char* name : offeredNames) {
        const auto found = offered.find(name);
        // The string_view makes find compare characters; two plain char pointers would be compared
        // by address.
        const bool always =
            std::find(alwaysListed.begin(), alwaysListed.end(), std::string_view(name)) != alwaysListed.end();
        if (found == offered.end()) {
            if (always) {
                rows.push_back({name, std::nullopt, OfferedRow::Mark::missing,
                                "Nothing to download: check the downloads folder (DEPLOY.md)."});
            }
            continue;
        }
        if (!running) {
            rows.push_back({name, found->second, OfferedRow::Mark::unknownRelease,
                            "Not the release the server is running (?)."});
        } else if (found->second == *running) {
            // Releases match only as identical strings, so "0.36" and "0.36.0" count as different.
            rows.push_back(
                {name, found->second, OfferedRow::Mark::same, "The same release the server is running."});
        } else {
            rows.push_back({name, found->second, OfferedRow::Mark::other,
                            "Not the release the server is running (" + *running + ")."});
        }
    }
    return rows;
}

std::vector<PlatformDownloads>
downloads(const std::map<std::string, std::map<std::string, int64_t>>& byPlatform) {
    std::vector<std::string> order;
    for (const auto& [platform, files] : byPlatform) {
        order.push_back(platform);
    }
    // Known platforms come first, the rest by name: bsd, linux, mac, windows becomes mac, windows,
    // linux, bsd.
    std::stable_sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
        return platformRank(a) != platformRank(b) ? platformRank(a) < platformRank(b) : a < b;
    });
    std::vector<PlatformDownloads> out;
    for (const std::string& platform : order) {
        // The loop below relies on this being newest first, since it takes the first three as the
        // newest.
        const Counts files = flatDownloads(byPlatform.at(platform));
        PlatformDownloads shown{.label = platformLabel(platform)};
        for (std::size_t index = 0; index < files.size(); ++index) {
            // The total covers the older releases too. Counts of 5, 4, 3, 2 and 1, newest first,
            // give a total of 15, three files and 3 for the older ones. With three files or fewer
            // `older` stays absent, which differs from a sum of 0.
            shown.total += files[index].second;
            if (index < 3) {
                shown.files.push_back(files[index]);
            } else {
                shown.older = shown.older.value_or(0) + files[index].second;
            }
        }
        out.push_back(std::move(shown));
    }
    return out;
}

Counts flatDownloads(const std::map<std::string, int64_t>& downloads) {
    Counts out(downloads.begin(), downloads.end());
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return newer(a.first, b.first); });
    return out;
}

Counts countries(const std::map<std::string, int64_t>& topCountries) {
    Counts sorted(topCountries.begin(), topCountries.end());
    // The map hands over its entries sorted by code and the sort is stable, so countries with
    // equal counts stay in code order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (sorted.size() > 10) {
        sorted.resize(10);
    }
    // Labels replace the codes only after the sort and the cut, so ties follow the codes and at
    // most ten names are looked up.
    for (auto& [code, count] : sorted) {
        code = code == "unknown" ? std::string("Unknown") : CountryNames::label(code);
    }
    return sorted;
}

SentenceCounts platforms(const std::vector<PlatformCount>& platforms) {
    SentenceCounts out;
    for (const PlatformCount& one : platforms) {
        // Nothing is sorted here, so the cut keeps the twelve largest only if the server sends
        // them in that order.
        if (out.size() == 12) {
            break;
        }
        out.emplace_back(one.platform == "unknown" ? Sentence::of("%1 on an unknown system", {one.client})
                                                   : Sentence::of("%1 on %2", {one.client, one.platform}),
                         one.count);
    }
    return out;
}

AppLine app(const AdminAppLink& link, const QDateTime& now) {
    // The key is checked first: without one, the connection state and its time are not looked at.
    // An id of "shop" asks for VELMORIN_APP_KEY_SHOP.
    if (!link.hasKey) {
        return {AppLine::Dot::noKey,
                "no service key: set VELMORIN_APP_KEY_" + qs(link.id).toUpper().toStdString()};
    }
    if (link.connected) {
        return {AppLine::Dot::connected,
                "connected" +
                    (link.since ? " " + relativeToNow(*link.since, now).toStdString() : std::string())};
    }
    // `since` dates the present state, here the loss of the connection. Without it, the app counts
    // as not connected since the server started.
    return {AppLine::Dot::disconnected,
            "not connected" + (link.since ? ", since " + relativeToNow(*link.since, now).toStdString()
                                          : std::string(" since the server started"))};
}

BackupLine backup(const BackupStatus& status, const QDateTime& now) {
    Sentence title;
    if (status.kind == "litestream") {
        title += "Database stream (Litestream)";
    } else if (status.kind == "restic") {
        title += "Hourly snapshots (restic)";
    } else {
        title += Sentence::outside(status.kind);
    }
    title += Sentence::words(
        ": " + (status.lastSuccess ? "last good " + relativeToNow(*status.lastSuccess, now).toStdString()
                                   : std::string("never succeeded yet")));
    // The mark depends on the error alone, so a backup can show a last good time and still be
    // marked as failed; one that never succeeded is not marked unless it has an error.
    return {title, status.error.has_value()};
}

} // namespace velmorin::AdminServerRules
