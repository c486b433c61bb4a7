#pragma once
// The Server pane's rules: the statistics tiles, the summary line with the uptime, how a reload
// brings the editors up to date, when each Save is allowed, the picture approval choices, and the
// figures of releases, downloads, visitors, systems, paired apps and backups. Times are given as
// "now" so that tests fix the clock; texts of times use ICU's default locale and zone.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_server_info.hpp"

#include <QDateTime>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmorin::AdminServerRules {

struct Tile {
    std::string label;
    int64_t number = 0;
    std::optional<std::string> detail;
    // The number shows in red.
    bool alert = false;

    bool operator==(const Tile&) const = default;
};
// Two rows of four.
std::vector<Tile> tiles(const AdminServerInfo& info);

// "3 days", "1 minute": whole units of the largest fitting size.
std::string uptime(int64_t seconds);
// "velmorind 0.36.0 · up 3 days · invite-only · operators: sk8rgrrl".
Sentence summary(const AdminServerInfo& info);

// The editors' texts.
struct Editors {
    std::string motd;
    std::string rules;
    std::string hostWelcome;

    bool operator==(const Editors&) const = default;
};
// A text the operator typed and has not saved survives; an empty one, or one still equal to what the
// previous answer brought, takes the new value.
Editors refreshed(const Editors& current, const std::optional<AdminServerInfo>& old,
                  const AdminServerInfo& fresh);
// The editors a pane made with sample data starts with.
Editors fromPreview(const std::optional<AdminServerInfo>& preview);

bool canSaveMotd(const std::string& motd, const AdminServerInfo& info);
bool canSaveRules(const std::string& rules, const AdminServerInfo& info);
bool canSaveHostWelcome(const std::string& hostWelcome, const AdminServerInfo& info);
bool canAnnounce(const std::string& announcement);
// Why each Save, and Announce, is grey (nothing typed, or what the server has already), or nothing.
std::optional<std::string_view> saveMotdNotYet(const std::string& motd, const AdminServerInfo& info);
std::optional<std::string_view> saveRulesNotYet(const std::string& rules, const AdminServerInfo& info);
std::optional<std::string_view> saveHostWelcomeNotYet(const std::string& hostWelcome,
                                                      const AdminServerInfo& info);
std::optional<std::string_view> announceNotYet(const std::string& announcement);

// A picker's choices: the value it sends and the text it shows.
struct Choice {
    std::string value;
    std::string text;

    bool operator==(const Choice&) const = default;
};
std::vector<Choice> approvalChoices(const AdminServerInfo& info);
// The second line of the approval picker's label.
std::string approvalNote(const AdminServerInfo& info);
bool showsNewMemberWait(const AdminServerInfo& info);
std::vector<Choice> newMemberWaitChoices();
std::vector<Choice> minimumAgeChoices();
int64_t minimumAge(const AdminServerInfo& info);

AdminAction approvalAction(const std::string& mode);
AdminAction newMemberWaitAction(int64_t days);
AdminAction textAction(std::string_view kind, const std::string& text);

// "Welcome IM from " and the service's own account, or "Velmorin".
Sentence hostWelcomeTitle(const std::optional<HostAccount>& host);
std::string announceNote(const AdminServerInfo& info);

// "On the website now": one row per download offered or always listed.
struct OfferedRow {
    enum class Mark { missing, unknownRelease, same, other };
    std::string name;
    std::optional<std::string> release;
    Mark mark = Mark::missing;
    std::string help;

    bool operator==(const OfferedRow&) const = default;
};
std::vector<OfferedRow> offered(const std::map<std::string, std::string>& offered, const std::string& server);

// A name and a count, in the order to show.
using Counts = std::vector<std::pair<std::string, int64_t>>;
struct PlatformDownloads {
    std::string label;
    int64_t total = 0;
    // The three newest releases.
    Counts files;
    // The sum of the older ones, when there are more than three.
    std::optional<int64_t> older;

    bool operator==(const PlatformDownloads&) const = default;
};
std::vector<PlatformDownloads>
downloads(const std::map<std::string, std::map<std::string, int64_t>>& byPlatform);
// Every release, newest first.
Counts flatDownloads(const std::map<std::string, int64_t>& downloads);
// The ten largest, largest first.
Counts countries(const std::map<std::string, int64_t>& topCountries);
// The first twelve, in the order received: the app and the system are each the server's, around the
// app's own word.
using SentenceCounts = std::vector<std::pair<Sentence, int64_t>>;
SentenceCounts platforms(const std::vector<PlatformCount>& platforms);

struct AppLine {
    enum class Dot { connected, disconnected, noKey };
    Dot dot = Dot::noKey;
    std::string status;
};
AppLine app(const AdminAppLink& link, const QDateTime& now);

struct BackupLine {
    // The backup's kind, the server's word where it is none of the known ones, and when it last worked.
    Sentence title;
    bool failed = false;
};
BackupLine backup(const BackupStatus& status, const QDateTime& now);

} // namespace velmorin::AdminServerRules
