#pragma once
// The server as its operators see it: statistics, moderation counts, downloads and visitors, approval
// policies, backups, the clients in use, releases, paired app services and the house rules.
#include "protocol/records/admin/approval_mode.hpp"
#include "protocol/records/admin/platform_count.hpp"
#include "protocol/records/outside_words.hpp"
#include "protocol/records/rooms/public_stats.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

// One off-site backup that reports to the server.
struct BackupStatus {
    // "litestream" (the continuous stream of the database), "restic" (hourly snapshots) or any other word.
    std::string kind;
    std::optional<int64_t> lastSuccess;
    std::optional<int64_t> lastAttempt;
    // What went wrong, when the last attempt failed.
    std::optional<std::string> error;

    static constexpr auto fields() {
        return Fields{field("kind", &BackupStatus::kind), field("lastSuccess", &BackupStatus::lastSuccess),
                      field("lastAttempt", &BackupStatus::lastAttempt), field("error", &BackupStatus::error)};
    }
};

// An app service paired with the server.
struct AdminAppLink {
    std::string id;
    OutsideWords name;
    std::string url;
    bool connected = false;
    // When a connected service connected or a disconnected one went away; absent for one that has not
    // been connected since the server started.
    std::optional<int64_t> since;
    // Whether the server holds the service's key (the setting "VELMORIN_APP_KEY_" and the upper-case id).
    bool hasKey = false;

    static constexpr auto fields() {
        return Fields{field("id", &AdminAppLink::id),       field("name", &AdminAppLink::name),
                      field("url", &AdminAppLink::url),     field("connected", &AdminAppLink::connected),
                      field("since", &AdminAppLink::since), field("hasKey", &AdminAppLink::hasKey)};
    }
};

struct AdminServerInfo {
    // Its server text names the program and release ("velmorind 0.36.0 (46)"); its uptime counts seconds,
    // and its peak time is a count of seconds with a fraction.
    PublicStats stats;
    OutsideWords motd;
    int64_t openReports = 0;
    int64_t banned = 0;
    int64_t suspended = 0;
    // App downloads of all time by release version.
    std::map<std::string, int64_t> downloads;
    // Website visitors by two-letter country code, or "unknown".
    std::map<std::string, int64_t> topCountries;
    std::vector<std::string> operators;
    // Absent when the server offers no picture approval at all; without a mode, true means "on".
    std::optional<bool> mediaApproval;
    // An ApprovalMode word, or any other word the server sends.
    std::optional<std::string> mediaApprovalMode;
    // The new-member period of "reported" picture approval; 0 is no new-member wait.
    std::optional<int64_t> mediaNewDays;
    std::optional<int64_t> mediaPending;
    std::optional<std::vector<BackupStatus>> backups;
    std::optional<std::vector<PlatformCount>> platforms;
    // Downloads by platform key ("mac", "windows", "linux") and then by release version.
    std::optional<std::map<std::string, std::map<std::string, int64_t>>> downloadsByPlatform;
    // Download name ("Mac", "Linux .deb", ...) to the release offered under it.
    std::optional<std::map<std::string, std::string>> offered;
    std::optional<std::vector<AdminAppLink>> apps;
    std::optional<OutsideWords> rules;
    // The operators replaced the built-in rules.
    std::optional<bool> rulesCustom;
    std::optional<int64_t> minimumAge;
    // The welcome IM every newcomer gets; the server fills in "{name}", "{number}", "{rules}" and "{apps}".
    std::optional<OutsideWords> hostWelcome;
    // Absent when the server offers no gallery approval.
    std::optional<std::string> galleryApprovalMode;

    // What the panel takes when the server names no minimum age.
    static constexpr int64_t defaultMinimumAge = 13;

    // The picture approval policy: the mode, or from a server that sends only the switch "on" or "off";
    // absent when the server offers no picture approval.
    std::optional<std::string> mediaPolicy() const {
        if (mediaApprovalMode) {
            return mediaApprovalMode;
        }
        if (mediaApproval) {
            return std::string(*mediaApproval ? ApprovalMode::on : ApprovalMode::off);
        }
        return std::nullopt;
    }

    static constexpr auto fields() {
        return Fields{
            field("stats", &AdminServerInfo::stats),
            field("motd", &AdminServerInfo::motd),
            field("openReports", &AdminServerInfo::openReports),
            field("banned", &AdminServerInfo::banned),
            field("suspended", &AdminServerInfo::suspended),
            field("downloads", &AdminServerInfo::downloads),
            field("topCountries", &AdminServerInfo::topCountries),
            field("operators", &AdminServerInfo::operators),
            field("mediaApproval", &AdminServerInfo::mediaApproval),
            field("mediaApprovalMode", &AdminServerInfo::mediaApprovalMode),
            field("mediaNewDays", &AdminServerInfo::mediaNewDays),
            field("mediaPending", &AdminServerInfo::mediaPending),
            field("backups", &AdminServerInfo::backups),
            field("platforms", &AdminServerInfo::platforms),
            field("downloadsByPlatform", &AdminServerInfo::downloadsByPlatform),
            field("offered", &AdminServerInfo::offered),
            field("apps", &AdminServerInfo::apps),
            field("rules", &AdminServerInfo::rules),
            field("rulesCustom", &AdminServerInfo::rulesCustom),
            field("minimumAge", &AdminServerInfo::minimumAge),
            field("hostWelcome", &AdminServerInfo::hostWelcome),
            field("galleryApprovalMode", &AdminServerInfo::galleryApprovalMode),
        };
    }
};

} // namespace velmorin
