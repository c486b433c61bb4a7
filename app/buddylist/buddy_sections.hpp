#pragma once
// The buddy list's sections, computed afresh from the session's groups and buddies and the signed-on
// outside connections: which online people land in which section, the offline section, the header
// texts, and the collapsed state kept in the setting "collapsedGroups".
#include "clientkit/buddylist/merged_group.hpp"
#include "clientkit/session/session_state.hpp"

#include <QString>

#include <string>
#include <vector>

namespace velmorin {

class NetworkConnection;

struct SectionInput {
    const std::vector<BuddyGroup>& groups;
    // By lower-cased member name.
    const Buddies& buddies;
    // Signed-on connections only, in account order.
    const std::vector<NetworkConnection*>& networks;
};

namespace BuddySections {

inline const std::string groupChatsKey = std::string(1, '\0') + "groupChats";
inline const std::string offlineKey = std::string(1, '\0') + "offline";
inline constexpr const char* defaultSectionName = "Buddies";

// Stable, by lower-cased name.
std::vector<Presence> sorted(std::vector<Presence> people);
std::vector<Presence> online(const BuddyGroup& group, const Buddies& buddies);
std::vector<Presence> ungroupedOnline(const SectionInput& input);
std::vector<MergedGroup> mergedGroups(const SectionInput& input);
std::vector<ListRow> offlineRows(const SectionInput& input);

// Where the member shows while on line: the sections of the service groups that list them, else the
// first group's, whose count then holds them only while they are on line, else the one section of a
// member without groups.
struct OnlinePlaces {
    std::vector<std::string> sections;
    bool countedWhileOnline = false;
};
OnlinePlaces onlinePlaces(const std::vector<BuddyGroup>& groups, std::string_view name);

// "Work (2/7)" and "Offline (1)".
QString header(const MergedGroup& group);
QString header(const std::string& name, std::size_t online, int64_t total);
QString offlineHeader(std::size_t count);

// Expanded unless the stored list holds the key in any letter case.
bool isExpanded(std::string_view stored, std::string_view key);
// The stored text after the member expanded or collapsed the section: every spelling of the key goes,
// and a collapse adds it back as given.
std::string withExpanded(std::string_view stored, const std::string& key, bool expanded);

} // namespace BuddySections
} // namespace velmorin
