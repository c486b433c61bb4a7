#pragma once
// What the buddy list's menus, toolbar and header can ask for. The window carries each out through the
// session or by presenting a sheet; tests record them.
#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

class NetworkConnection;
struct CustomStatus;

class BuddyListActions {
public:
    virtual ~BuddyListActions() = default;

    // Windows, by kind and value.
    virtual void openWindow(const std::string& kind, const std::optional<std::string>& value) = 0;
    virtual void openApp(const std::optional<std::string>& app, const std::optional<std::string>& url) = 0;

    // Buddies.
    virtual void moveBuddy(const std::string& name, const std::string& group) = 0;
    virtual void setVisibleTo(const std::string& name, bool visible) = 0;
    virtual void block(const std::string& name) = 0;
    virtual void unblock(const std::string& name) = 0;
    virtual void report(const std::string& name) = 0;
    virtual void removeBuddy(const std::string& name) = 0;

    // Groups.
    virtual void startRename(const std::string& group) = 0;
    virtual void moveGroup(const std::string& group, int64_t by) = 0;
    virtual void startNewGroup() = 0;
    virtual void removeGroup(const std::string& group) = 0;

    // Sheets and prompts.
    virtual void showAddBuddy() = 0;
    virtual void showNewGroupChat() = 0;
    virtual void showInvites() = 0;
    virtual void addNetworkBuddy(NetworkConnection& connection, const std::optional<std::string>& group) = 0;
    virtual void signOff() = 0;

    // The member's own status.
    virtual void setAway(const std::optional<std::string>& message) = 0;
    virtual void showAway() = 0;
    virtual void setInvisible(bool invisible) = 0;
    virtual void showVisibleTo() = 0;
    virtual void showCustomStatus() = 0;
    virtual void setCustomStatus(const std::optional<CustomStatus>& status) = 0;
    virtual void showDevices() = 0;
};

} // namespace velmorin
