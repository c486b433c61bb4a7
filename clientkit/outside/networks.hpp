#pragma once
// The one store of the member's outside-network accounts and their connections. It keeps the accounts
// in the settings and their passwords in the keyring, signs the automatic accounts on beside the main
// session and everything off with it, passes the member's away message, idle time, invisibility and
// picture on as each account's own status asks, and reports the protocol units the sessions could not
// use to the main server in batches. The application makes one and hands it to the session and the
// windows. Main thread only.
#include "clientkit/outside/network_connection.hpp"
#include "clientkit/session/session_services.hpp"

#include "protocol/keeping/kept.hpp"

#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorin {

class UserDefaults;
class RemoteImages;

class Networks : public QObject, public OutsideNetworksLink {
    Q_OBJECT

public:
    struct Keys {
        static constexpr std::string_view aimEnabled = "plugins.aim";
        static constexpr std::string_view accounts = "networks.accounts";
    };
    // At most this many misses wait in all; a burst is gathered for this long into one report.
    static constexpr std::size_t mostWaitingMisses = 100;
    static constexpr auto reportDelay = std::chrono::seconds(10);

    using OpenIM = std::function<void(const QUuid& connection, const std::string& key)>;

    // The accounts stored in the settings, each with a connection; nothing signs on yet. Without timers
    // in the services the store keeps the system's own.
    Networks(UserDefaults& defaults, NetworkServices services, RemoteImages* images = nullptr,
             QObject* parent = nullptr);
    // A store without accounts whose settings live in memory, for the windows' tests.
    explicit Networks(QObject* parent = nullptr);
    ~Networks() override;

    const std::vector<NetworkAccount>& accounts() const { return accounts_; }
    const std::map<QUuid, NetworkConnection*>& connections() const { return connections_; }
    bool aimEnabled() const { return aimEnabled_; }
    const std::optional<std::string>& awayMessage() const { return awayMessage_; }
    bool velmorinInvisible() const { return velmorinInvisible_; }
    bool velmorinSignedOn() const { return velmorinSignedOn_; }
    const std::optional<QByteArray>& icon() const { return icon_; }
    const OpenIM& openIM() const { return openIM_; }
    // Told of a stranger's conversation the keeping rule dropped (its lines not in the chat log), so that
    // one waiting for the member stops waiting and is counted, not shown empty.
    const OpenIM& conversationDropped() const { return conversationDropped_; }
    void setConversationDropped(OpenIM dropped) { conversationDropped_ = std::move(dropped); }

    // The connection of every stored account, in stored order, whatever its state; empty while the
    // outside networks are off.
    const std::vector<NetworkConnection*>& active() const { return active_; }
    NetworkConnection* connection(const QUuid& id) const;

    // Every assignment stores the value and acts on it, also an unchanged one.
    void setAimEnabled(bool enabled);
    void setOpenIM(OpenIM open);

    // A new or edited account; a given password (also an empty one) replaces the stored one.
    void save(const NetworkAccount& account, const std::optional<std::string>& password);
    void signOn(const QUuid& id);
    void signOff(const QUuid& id);
    void remove(const QUuid& id);
    // On every online account.
    void renameGroup(const std::string& name, const std::string& to);
    void setStatus(const QUuid& id, const NetworkStatus& status);

    struct Effective {
        std::optional<std::string> away;
        bool invisible = false;
        bool operator==(const Effective&) const = default;
    };
    // What a session is told for an account's status, given the main session.
    Effective effective(const NetworkStatus& status) const;

    // The main session.
    void setMissReporter(MissReporter reporter) override;
    void velmorinDidSignOn() override;
    void velmorinDidSignOff() override;
    void setAway(const std::optional<std::string>& message) override;
    void setIdle(const std::optional<QDateTime>& since) override;
    void setVelmorinInvisible(bool invisible) override;
    void setVelmorinIcon(const std::optional<std::string>& address) override;

    // From the connections.
    void noteMiss(const OSCARMiss& miss, const std::string& host, std::string_view protocol);
    void reportMissesNow();
    // Misses waiting to be reported, by network and protocol joined by a space.
    const std::map<std::string, std::vector<NetworkMiss>>& unreported() const { return unreported_; }

signals:
    void accountsChanged();
    void connectionsChanged();
    void aimEnabledChanged();
    void openIMChanged();
    void velmorinSignedOnChanged();
    void awayMessageChanged();
    void velmorinInvisibleChanged();
    void idleSinceChanged();
    void iconChanged();
    // The list of active connections, or what the buddy list shows of one of them (state, groups,
    // buddies, account, screen name), changed.
    void activeChanged();

private:
    // Sets an observed field and tells its observers, only when the value changes.
    template <typename T> void change(T& field, T value, void (Networks::*changed)()) {
        if (field != value) {
            field = std::move(value);
            emit(this->*changed)();
        }
    }
    void load();
    void persist();
    NetworkConnection* makeConnection(const NetworkAccount& account);
    void signOnAutomatically();
    void useIcon(std::optional<QByteArray> icon);
    // Every connection's away message and invisibility after a change of the main session's.
    void applyStatuses();
    void refreshActive();
    const NetworkAccount* stored(const QUuid& id) const;
    // Whether a stored account other than `except` files its password under the keyring name.
    bool keychainNameInUse(const std::string& name, const QUuid& except) const;
    // Signs the connection on with the password the keyring answered for it (nothing: none saved).
    void signOnWith(NetworkConnection& connection, const std::optional<std::string>& password);
    // Any keyring answer on its way for the connection no longer signs it on.
    void dropPasswordLookup(const QUuid& id) { ++passwordLookups_[id]; }

    std::unique_ptr<UserDefaults> ownDefaults_;
    UserDefaults* defaults_;
    std::unique_ptr<Timers> ownTimers_;
    std::shared_ptr<NetworkServices> services_;
    RemoteImages* images_;

    // The accounts the member added, and their connections.
    Keeping::MemberKeyed<std::vector<NetworkAccount>> accounts_;
    Keeping::MemberKeyed<std::map<QUuid, NetworkConnection*>> connections_;
    // Counts each connection's password look-ups, so that only the latest answer signs it on.
    Keeping::MemberKeyed<std::map<QUuid, int>> passwordLookups_;
    Keeping::MemberKeyed<std::vector<NetworkConnection*>> active_;
    bool aimEnabled_ = true;
    OpenIM openIM_;
    OpenIM conversationDropped_;
    MissReporter reportMisses_;
    // By the member's accounts' networks; each list holds at most maxWaiting, the rest dropped.
    Keeping::MemberKeyed<std::map<std::string, std::vector<NetworkMiss>>> unreported_;
    std::unique_ptr<Timer> reportLater_;
    bool velmorinSignedOn_ = false;
    std::optional<std::string> awayMessage_;
    bool velmorinInvisible_ = false;
    std::optional<Date> idleSince_;
    std::optional<QByteArray> icon_;
    std::optional<QUrl> iconSource_;
};

} // namespace velmorin
