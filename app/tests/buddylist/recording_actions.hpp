/*
 * Stands in for the real buddy-list actions in tests. Each override appends one line to a shared
 * public vector, starting with the method's own name and followed by its arguments, and does
 * nothing else. Lines therefore stay in call order, and a test can compare them with the exact
 * text it expects. Changing a word or a space here changes what such a comparison sees.
 */
#pragma once
// Buddy-list actions that only write down what was asked, one line each ("moveBuddy Bob Work").
#include "app/buddylist/buddy_list_actions.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/records/record_texts.hpp"

#include <string>
#include <vector>

namespace velmorin::testing {

class RecordingActions : public BuddyListActions {
public:
    // Grows with each call and is never emptied here, so one object used for several steps keeps
    // the earlier lines too.
    std::vector<std::string> asked;

    // An absent value adds nothing, not even a dash, unlike the other optional arguments below.
    void openWindow(const std::string& kind, const std::optional<std::string>& value) override {
        asked.push_back("openWindow " + kind + (value ? " " + *value : ""));
    }
    // Both places are always filled, so a url without an app reads "openApp - url".
    void openApp(const std::optional<std::string>& app, const std::optional<std::string>& url) override {
        asked.push_back("openApp " + app.value_or("-") + " " + url.value_or("-"));
    }
    void moveBuddy(const std::string& name, const std::string& group) override { asked.push_back("moveBuddy " + name + " " + group); }
    void setVisibleTo(const std::string& name, bool visible) override {
        asked.push_back("setVisibleTo " + name + (visible ? " true" : " false"));
    }
    void block(const std::string& name) override { asked.push_back("block " + name); }
    void unblock(const std::string& name) override { asked.push_back("unblock " + name); }
    void report(const std::string& name) override { asked.push_back("report " + name); }
    void removeBuddy(const std::string& name) override { asked.push_back("removeBuddy " + name); }
    void startRename(const std::string& group) override { asked.push_back("startRename " + group); }
    // The sign of the offset is kept, as in "moveGroup Work -1".
    void moveGroup(const std::string& group, int64_t by) override { asked.push_back("moveGroup " + group + " " + std::to_string(by)); }
    void startNewGroup() override { asked.push_back("startNewGroup"); }
    void removeGroup(const std::string& group) override { asked.push_back("removeGroup " + group); }
    void showAddBuddy() override { asked.push_back("showAddBuddy"); }
    void showNewGroupChat() override { asked.push_back("showNewGroupChat"); }
    void showInvites() override { asked.push_back("showInvites"); }
    // Writes the screen name as text during the call, so the record doesn't hold on to the
    // connection.
    void addNetworkBuddy(NetworkConnection& connection, const std::optional<std::string>& group) override {
        asked.push_back("addNetworkBuddy " + connection.screenName() + " " + group.value_or("-"));
    }
    void signOff() override { asked.push_back("signOff"); }
    void setAway(const std::optional<std::string>& message) override { asked.push_back("setAway " + message.value_or("-")); }
    void showAway() override { asked.push_back("showAway"); }
    void setInvisible(bool invisible) override { asked.push_back(invisible ? "setInvisible true" : "setInvisible false"); }
    void showVisibleTo() override { asked.push_back("showVisibleTo"); }
    void showCustomStatus() override { asked.push_back("showCustomStatus"); }
    // No status gives "setCustomStatus -"; " busy" follows the status text only when busy equals
    // true.
    void setCustomStatus(const std::optional<CustomStatus>& status) override {
        asked.push_back("setCustomStatus " + (status ? shown(*status) + (status->busy == true ? " busy" : "") : "-"));
    }
    void showDevices() override { asked.push_back("showDevices"); }
};

} // namespace velmorin::testing
