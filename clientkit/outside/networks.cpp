/*
 * Keeps the member's outside accounts, with a connection for each, and passes down what they
 * share: away message, invisibility, idle time and icon. Accounts are loaded from the defaults,
 * and changes to them are written back whole. Signing on takes two steps: the password is looked
 * up on the keyring's worker, and its answer is checked against the current state before the
 * connection starts. Automatic sign-on waits until the Velmorin session is on, and that session's
 * end signs the connections off. Protocol misses are gathered on the side and handed to a reporter
 * in batches.
 */
#include "clientkit/outside/networks.hpp"

#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/outside/aim_icons.hpp"
#include "clientkit/pictures/remote_images.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include <algorithm>

namespace velmorin {
namespace {

// An id that isn't a UUID gives the null one; save refuses an account with that.
QUuid uuidOf(const NetworkAccount& account) {
    return QUuid::fromString(QString::fromStdString(account.id));
}

std::optional<Date> dateOf(const std::optional<QDateTime>& since) {
    if (!since) {
        return std::nullopt;
    }
    return dateFromMilliseconds(since->toMSecsSinceEpoch());
}

} // namespace

// Timers handed in are only borrowed; without any, the store makes and owns its own. The services
// are complete before load() runs, since load makes connections that share them.
Networks::Networks(UserDefaults& defaults, NetworkServices services, RemoteImages* images, QObject* parent)
    : QObject(parent), defaults_(&defaults), images_(images) {
    if (services.timers == nullptr) {
        ownTimers_ = std::make_unique<SystemTimers>();
        services.timers = ownTimers_.get();
    }
    services_ = std::make_shared<NetworkServices>(std::move(services));
    reportLater_ = services_->timers->make();
    load();
}

// Works on defaults held in memory and loads nothing, so it starts without accounts and what it
// saves ends with it. With no images given, setVelmorinIcon uses the shared ones.
Networks::Networks(QObject* parent)
    : QObject(parent), ownDefaults_(UserDefaults::inMemory()), defaults_(ownDefaults_.get()),
      images_(nullptr) {
    ownTimers_ = std::make_unique<SystemTimers>();
    NetworkServices services;
    services.timers = ownTimers_.get();
    services_ = std::make_shared<NetworkServices>(std::move(services));
    reportLater_ = services_->timers->make();
}

Networks::~Networks() {
    // The connections go first: their sockets and timers must not outlive the store's timers.
    for (auto& [id, connection] : connections_) {
        // Deleted by hand although they are children of this object: Qt would delete them only in
        // the QObject destructor, which runs after the members, ownTimers_ among them, are gone.
        delete connection;
    }
}

// Builds the accounts and their connections but signs none on; that waits for velmorinDidSignOn.
// AIM counts as enabled when nothing was stored about it.
void Networks::load() {
    aimEnabled_ = defaults_->flag(Keys::aimEnabled).value_or(true);
    if (const auto text = defaults_->jsonText(Keys::accounts)) {
        // An unreadable list leaves no accounts; the stored text stays until the next save.
        if (auto accounts = decodeNetworkAccounts(*text)) {
            accounts_ = std::move(*accounts);
        } else {
            Log::app().error("Outside accounts: the stored list could not be read");
        }
    }
    for (const NetworkAccount& account : accounts_) {
        connections_[uuidOf(account)] = makeConnection(account);
    }
    refreshActive();
}

void Networks::persist() {
    defaults_->setJsonText(Keys::accounts, encodeNetworkAccounts(accounts_));
}

NetworkConnection* Networks::makeConnection(const NetworkAccount& account) {
    auto* connection = new NetworkConnection(account, *this, services_, this);
    // What the buddy list shows of a connection.
    for (auto signal : {&NetworkConnection::stateChanged, &NetworkConnection::groupsChanged,
                        &NetworkConnection::buddiesChanged, &NetworkConnection::accountChanged,
                        &NetworkConnection::screenNameChanged}) {
        // Membership is tested when the signal comes, not when it is connected, because the active
        // list changes over time. While AIM is disabled that list is empty, and a connection's
        // changes go no further than here.
        connect(connection, signal, this, [this, connection] {
            if (std::find(active_.begin(), active_.end(), connection) != active_.end()) {
                emit activeChanged();
            }
        });
    }
    return connection;
}

// Rebuilds the list in the order of the accounts, or leaves it empty when AIM is disabled. The
// signal is sent only if the result differs, so calling this after any change is cheap.
void Networks::refreshActive() {
    std::vector<NetworkConnection*> active;
    if (aimEnabled_) {
        for (const NetworkAccount& account : accounts_) {
            if (NetworkConnection* found = connection(uuidOf(account))) {
                active.push_back(found);
            }
        }
    }
    if (active != active_) {
        active_ = std::move(active);
        emit activeChanged();
    }
}

NetworkConnection* Networks::connection(const QUuid& id) const {
    const auto found = connections_.find(id);
    return found != connections_.end() ? found->second : nullptr;
}

// The pointer leads into accounts_ and is good only until that list changes; a caller copies what
// it needs later, as remove does.
const NetworkAccount* Networks::stored(const QUuid& id) const {
    const auto found = std::find_if(accounts_.begin(), accounts_.end(),
                                    [&](const NetworkAccount& account) { return uuidOf(account) == id; });
    return found != accounts_.end() ? &*found : nullptr;
}

void Networks::setAimEnabled(bool enabled) {
    defaults_->set(Keys::aimEnabled, enabled);
    change(aimEnabled_, enabled, &Networks::aimEnabledChanged);
    // The active list is refreshed before any sign-on starts, so that the state changes of the
    // connections already reach listeners.
    refreshActive();
    if (enabled) {
        signOnAutomatically();
    } else {
        // Goes over all the connections, not the active ones: the refresh above has just emptied
        // that list.
        for (auto& [id, connection] : connections_) {
            dropPasswordLookup(id);
            connection->signOff();
        }
    }
}

void Networks::setOpenIM(OpenIM open) {
    openIM_ = std::move(open);
    emit openIMChanged();
}

// Runs when the Velmorin session signs on and when AIM is enabled; both conditions must hold,
// whichever came last.
void Networks::signOnAutomatically() {
    if (!velmorinSignedOn_ || !aimEnabled_) {
        return;
    }
    // A copy: signing on may change the list through the callbacks it runs.
    const std::vector<NetworkAccount> accounts = accounts_;
    for (const NetworkAccount& account : accounts) {
        NetworkConnection* found = connection(uuidOf(account));
        if (!account.autoSignOn || found == nullptr) {
            continue;
        }
        const auto& state = found->state();
        // A failed connection with a retry time will try again by itself, so only one that has
        // given up counts as idle. Those online or on their way are left alone as well.
        const bool idle = state.kind == NetworkConnection::State::Kind::offline ||
                          (state.kind == NetworkConnection::State::Kind::failed && !state.retryAt);
        if (idle) {
            signOn(uuidOf(account));
        }
    }
}

// Only starts the password lookup; the sign-on itself happens in the callback, if it is still
// wanted by then.
void Networks::signOn(const QUuid& id) {
    NetworkConnection* found = connection(id);
    if (!aimEnabled_ || found == nullptr) {
        return;
    }
    // The keyring answers from its worker, after what was asked of it before (this account's new
    // password among them), and may wait on an unlock prompt meanwhile: the windows go on.
    const int lookup = ++passwordLookups_[id];
    // Shared by the two callbacks: the first fills it on the worker, the second reads it
    // afterwards.
    auto password = std::make_shared<std::optional<std::string>>();
    KeychainQueue::run(
        this, [password, name = found->account().keychainAccount()] { *password = Keychain::password(name); },
        [this, id, lookup, password](const KeychainQueue::Failure& failed) {
            // Looked up afresh instead of captured, since the account may have been removed while
            // the keyring was busy.
            NetworkConnection* found = connection(id);
            if (!aimEnabled_ || found == nullptr || passwordLookups_[id] != lookup) {
                return;
            }
            if (failed) {
                Log::app().error("Outside accounts: the keyring could not be read: " + *failed);
                // A locked keyring is not a missing password: the member is not asked for one again.
                found->passwordUnreadable();
                return;
            }
            signOnWith(*found, *password);
        });
}

// Status, idle time and icon are set before the sign-on, so the connection has them when it
// starts. An empty password counts as none, and the member is asked for one.
void Networks::signOnWith(NetworkConnection& found, const std::optional<std::string>& password) {
    if (!password || password->empty()) {
        found.needsPassword();
        return;
    }
    const Effective status = effective(found.account().status);
    found.setStatus(status.away, status.invisible);
    found.setIdle(idleSince_);
    found.setIcon(found.account().sendIcon ? icon_ : std::nullopt);
    found.signOn(*password);
}

void Networks::signOff(const QUuid& id) {
    // A lookup still under way is dropped first; its answer would otherwise sign the account on
    // again just after the member signed it off.
    dropPasswordLookup(id);
    if (NetworkConnection* found = connection(id)) {
        found->signOff();
    }
}

// Several accounts can share a keyring name when they use the same login. The account being
// changed is left out, as its own use doesn't count.
bool Networks::keychainNameInUse(const std::string& name, const QUuid& except) const {
    return std::any_of(accounts_.begin(), accounts_.end(), [&](const NetworkAccount& account) {
        return uuidOf(account) != except && account.keychainAccount() == name;
    });
}

namespace {

// What an edit asks of the keyring, done on its worker in one job: the typed password saved under the
// account's keyring name, and a changed name's item moved there.
struct PasswordKeeping {
    // Absent when the member typed none; with a changed name, the stored one is then moved.
    std::optional<std::string> password;
    std::string name;
    // The name the account filed its password under before, when that changed.
    std::optional<std::string> formerName;
    // Whether another account still files its password under the former name.
    bool formerNameInUse = false;

    // Without a former name this only saves the typed password, if there is one. For a change from
    // name A to name B without a typed password, it reads A, saves that under B and then removes
    // A. If reading or saving throws, A stays where it is.
    void operator()() const {
        const bool saved = password && Keychain::attempt([&] { Keychain::save(*password, name); });
        if (!formerName) {
            return;
        }
        // The old item goes only once its password is safe under the new name or it is known to be
        // absent, and only when no other account files its password there.
        bool safe = saved;
        // Reached when no password was typed or when saving it failed. The item under the former
        // name is then carried over, so that the new name has a password if there was any.
        if (!safe) {
            try {
                if (const auto moved = Keychain::password(*formerName)) {
                    Keychain::save(*moved, name);
                }
                // Also reached when the former name holds no password: there is nothing to lose
                // then. An unavailable keyring throws before this line.
                safe = true;
            } catch (const KeychainUnavailable& error) {
                Log::app().error(std::string("Outside accounts: the password could not be moved: ") +
                                 error.what());
            }
        }
        if (safe && !formerNameInUse) {
            Keychain::attempt([&] { Keychain::remove(*formerName); });
        }
    }
};

} // namespace

// Adds the account if its id is new, otherwise replaces the stored one. Keyring work is queued
// before any sign-on, because the queue runs in order and the lookup in signOn must find the new
// password.
void Networks::save(const NetworkAccount& account, const std::optional<std::string>& password) {
    NetworkAccount copy = account;
    const QUuid id = uuidOf(copy);
    if (id.isNull()) {
        return;
    }
    const auto existing = std::find_if(accounts_.begin(), accounts_.end(),
                                       [&](const NetworkAccount& stored) { return uuidOf(stored) == id; });
    if (existing != accounts_.end()) {
        // Only setStatus changes a status.
        copy.status = existing->status;
    }
    PasswordKeeping keeping{.password = password, .name = copy.keychainAccount()};
    // A new account has no former name, so the keyring is touched only if a password was given.
    // The connection is made before the signals, so that listeners can already find it.
    if (existing == accounts_.end()) {
        if (password) {
            KeychainQueue::run(this, keeping);
        }
        accounts_.push_back(copy);
        connections_[id] = makeConnection(copy);
        emit accountsChanged();
        emit connectionsChanged();
        refreshActive();
        if (velmorinSignedOn_ && copy.autoSignOn) {
            signOn(id);
        }
        persist();
        return;
    }
    // Kept because the next line overwrites the entry, and the checks below compare old with new.
    const NetworkAccount old = *existing;
    *existing = copy;
    if (old != copy) {
        emit accountsChanged();
    }
    // Only name, host and port decide where and as whom the account signs on. Changing the profile
    // or the icon setting leaves a running connection up.
    const bool loginChanged =
        old.screenName != copy.screenName || old.host != copy.host || old.port != copy.port;
    // The password moves only if the change of login also changes the keyring name.
    if (loginChanged && old.keychainAccount() != copy.keychainAccount()) {
        keeping.formerName = old.keychainAccount();
        keeping.formerNameInUse = keychainNameInUse(old.keychainAccount(), uuidOf(old));
    }
    if (keeping.password || keeping.formerName) {
        KeychainQueue::run(this, keeping);
    }
    NetworkConnection* found = connection(id);
    if (found != nullptr) {
        // Given to the connection before signOn below, which takes the keyring name from the
        // connection's account.
        found->setAccount(copy);
        found->setProfile(copy.profile);
        found->setIcon(copy.sendIcon ? icon_ : std::nullopt);
        // A new password or login takes effect only with a new sign-on. It is made when the
        // connection is up or trying, or when the account signs on automatically anyway; an
        // account the member left off stays off.
        if ((password || loginChanged) &&
            (found->isSignedOnOrTrying() || (velmorinSignedOn_ && copy.autoSignOn))) {
            found->signOff();
            signOn(id);
        }
    }
    persist();
}

void Networks::remove(const QUuid& id) {
    const NetworkAccount* account = stored(id);
    if (account == nullptr) {
        return;
    }
    // Copied now, because the account pointer leads into the list that is emptied of it below.
    const std::string keychainName = account->keychainAccount();
    if (NetworkConnection* found = connection(id)) {
        found->signOff();
        // Out of the map and, through the refresh, out of the active list before the object goes,
        // so nobody is handed a pointer to it. It is deleted later, from the event loop, because a
        // call from the connection itself may still be running.
        connections_.erase(id);
        refreshActive();
        found->deleteLater();
        emit connectionsChanged();
    }
    std::erase_if(accounts_, [&](const NetworkAccount& candidate) { return uuidOf(candidate) == id; });
    emit accountsChanged();
    refreshActive();
    // Another account on the same login keeps its password.
    if (!keychainNameInUse(keychainName, id)) {
        KeychainQueue::run(this,
                           [keychainName] { Keychain::attempt([&] { Keychain::remove(keychainName); }); });
    }
    persist();
}

void Networks::renameGroup(const std::string& name, const std::string& to) {
    // A copy, since renaming may set off signals that rebuild active_ during the loop.
    const std::vector<NetworkConnection*> active = active_;
    for (NetworkConnection* found : active) {
        if (found->isOnline()) {
            found->renameGroup(name, to);
        }
    }
}

// Changes the status in the stored list and in the connection's own copy of the account, then
// applies what it comes to at the moment. An unknown id does nothing.
void Networks::setStatus(const QUuid& id, const NetworkStatus& status) {
    const auto existing = std::find_if(accounts_.begin(), accounts_.end(),
                                       [&](const NetworkAccount& stored) { return uuidOf(stored) == id; });
    if (existing == accounts_.end()) {
        return;
    }
    if (existing->status != status) {
        existing->status = status;
        emit accountsChanged();
    }
    if (NetworkConnection* found = connection(id)) {
        NetworkAccount account = found->account();
        account.status = status;
        found->setAccount(std::move(account));
        const Effective applied = effective(status);
        found->setStatus(applied.away, applied.invisible);
    }
    persist();
}

// Turns an account's status into the away message and the invisible mark its connection uses. An
// account that follows Velmorin takes both from the session, and invisibility wins: with an away
// message set and the session invisible, the result is no message and invisible. The other kinds
// ignore the session.
Networks::Effective Networks::effective(const NetworkStatus& status) const {
    return std::visit(
        [this](const auto& value) -> Effective {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, NetworkStatus::Velmorin>) {
                if (velmorinInvisible_) {
                    return {std::nullopt, true};
                }
                return {awayMessage_, false};
            } else if constexpr (std::is_same_v<T, NetworkStatus::Available>) {
                return {std::nullopt, false};
            } else if constexpr (std::is_same_v<T, NetworkStatus::Away>) {
                return {value.message, false};
            } else {
                return {std::nullopt, true};
            }
        },
        status.value());
}

void Networks::setMissReporter(MissReporter reporter) {
    reportMisses_ = std::move(reporter);
}

void Networks::velmorinDidSignOn() {
    // Set first, as signOnAutomatically does nothing without it.
    change(velmorinSignedOn_, true, &Networks::velmorinSignedOnChanged);
    signOnAutomatically();
    reportMissesNow();
}

// Clears what came from the session, signs the connections off, and then resets the accounts' own
// away messages. The list is announced and written only if one of them had such a message.
void Networks::velmorinDidSignOff() {
    change(velmorinSignedOn_, false, &Networks::velmorinSignedOnChanged);
    change(awayMessage_, std::optional<std::string>(), &Networks::awayMessageChanged);
    change(velmorinInvisible_, false, &Networks::velmorinInvisibleChanged);
    change(idleSince_, std::optional<Date>(), &Networks::idleSinceChanged);
    for (auto& [id, found] : connections_) {
        // Without this, a password that arrives after the sign-off would still start the
        // connection, as AIM itself stays enabled.
        dropPasswordLookup(id);
        found->signOff();
    }
    // An away message of an account's own lasts until the member signs off.
    bool changed = false;
    for (NetworkAccount& account : accounts_) {
        if (!account.status.isAway()) {
            continue;
        }
        account.status = NetworkStatus::velmorin();
        changed = true;
        if (NetworkConnection* found = connection(uuidOf(account))) {
            NetworkAccount updated = found->account();
            updated.status = NetworkStatus::velmorin();
            // Only the account is updated: the connection is signed off, and signOnWith works out
            // its status afresh the next time.
            found->setAccount(std::move(updated));
        }
    }
    if (changed) {
        emit accountsChanged();
        persist();
    }
}

void Networks::setAway(const std::optional<std::string>& message) {
    change(awayMessage_, message, &Networks::awayMessageChanged);
    applyStatuses();
}

// Reaches connections that are off as well. Each account's own status decides whether the
// session's away message or invisibility shows on it.
void Networks::applyStatuses() {
    for (auto& [id, found] : connections_) {
        const Effective applied = effective(found->account().status);
        found->setStatus(applied.away, applied.invisible);
    }
}

void Networks::setIdle(const std::optional<QDateTime>& since) {
    const std::optional<Date> date = dateOf(since);
    change(idleSince_, date, &Networks::idleSinceChanged);
    for (auto& [id, found] : connections_) {
        found->setIdle(date);
    }
}

void Networks::setVelmorinInvisible(bool invisible) {
    if (invisible == velmorinInvisible_) {
        return;
    }
    velmorinInvisible_ = invisible;
    emit velmorinInvisibleChanged();
    applyStatuses();
}

// Fetches and converts the picture in the background; the icon in use stays until the result is
// there. The same address again does nothing, and no address removes the icon at once.
void Networks::setVelmorinIcon(const std::optional<std::string>& address) {
    const std::optional<QUrl> source =
        address ? std::optional<QUrl>(QUrl(QString::fromStdString(*address))) : std::nullopt;
    if (source == iconSource_) {
        return;
    }
    // Noted before the work starts, since the callback compares with it. If picture B is set while
    // A is still being made, A's result no longer matches and is dropped.
    iconSource_ = source;
    if (!source) {
        useIcon(std::nullopt);
        return;
    }
    RemoteImages& images = images_ != nullptr ? *images_ : RemoteImages::shared();
    AIMIcons::make(*source, images, this, [this, source](std::optional<QByteArray> icon) {
        // The last picture set wins.
        if (iconSource_ == source) {
            useIcon(std::move(icon));
        }
    });
}

// Each connection is told, but one whose account doesn't send an icon gets none.
void Networks::useIcon(std::optional<QByteArray> icon) {
    change(icon_, std::move(icon), &Networks::iconChanged);
    for (auto& [id, found] : connections_) {
        found->setIcon(found->account().sendIcon ? icon_ : std::nullopt);
    }
}

void Networks::noteMiss(const OSCARMiss& miss, const std::string& host, std::string_view protocol) {
    // Network and protocol joined by a space; reportMissesNow splits the key at that space again.
    const std::string key = std::string(NetworkMiss::network(host)) + " " + std::string(protocol);
    NetworkMiss entry{.kind = std::string(miss.kind == OSCARMiss::Kind::malformed ? NetworkMiss::malformed
                                                                                  : NetworkMiss::unhandled),
                      .command = miss.command,
                      .phase = miss.phase};
    // Creates an empty list for a new key, which has to be taken out again if the miss isn't kept.
    std::vector<NetworkMiss>& list = unreported_[key];
    if (std::find(list.begin(), list.end(), entry) != list.end()) {
        return;
    }
    // The bound holds for all networks together, so the lists are added up. When it is reached,
    // new misses are dropped and the older ones stay.
    std::size_t waiting = 0;
    for (const auto& [name, misses] : unreported_) {
        waiting += misses.size();
    }
    if (waiting >= mostWaitingMisses) {
        if (list.empty()) {
            unreported_.erase(key);
        }
        return;
    }
    list.push_back(std::move(entry));
    // A running timer isn't restarted: the first miss sets the moment of the report, and those
    // that follow join it instead of pushing it back.
    if (!reportLater_->isActive()) {
        reportLater_->start(reportDelay, [this] { reportMissesNow(); });
    }
}

// Hands over the misses for each network and protocol. Without a reporter they stay where they
// are. What the reporter refuses is kept, but no timer is started for it here: it goes with the
// report after a later miss or the next sign-on.
void Networks::reportMissesNow() {
    if (!reportMisses_) {
        return;
    }
    std::map<std::string, std::vector<NetworkMiss>> left;
    // Taken out whole before the reporter is called, so that a miss noted during the call goes
    // into a fresh map and doesn't disturb this loop.
    const auto waiting = std::exchange(unreported_, {});
    for (const auto& [key, misses] : waiting) {
        std::vector<std::string> pieces;
        std::string piece;
        // The space added at the end closes the last piece, so no extra step is needed after the
        // loop. Empty pieces are skipped.
        for (char c : key + " ") {
            if (c == ' ') {
                if (!piece.empty()) {
                    pieces.push_back(std::move(piece));
                }
                piece.clear();
            } else {
                piece += c;
            }
        }
        // A key must give exactly a network and a protocol. With an empty protocol or a space
        // inside either, the count is off and its misses are dropped.
        if (pieces.size() != 2) {
            continue;
        }
        std::size_t sent = 0;
        // Sends in batches up to the limit and stops at the first refusal. With a limit of 10, 25
        // misses go as 10, 10 and 5; if the second batch is refused, the last 15 are kept.
        while (sent < misses.size()) {
            const std::size_t count = std::min<std::size_t>(misses.size() - sent, NetworkMiss::maxPerReport);
            const std::vector<NetworkMiss> batch(misses.begin() + static_cast<std::ptrdiff_t>(sent),
                                                 misses.begin() + static_cast<std::ptrdiff_t>(sent + count));
            if (!reportMisses_(pieces[0], pieces[1], batch)) {
                break;
            }
            sent += count;
        }
        if (sent < misses.size()) {
            left[key].assign(misses.begin() + static_cast<std::ptrdiff_t>(sent), misses.end());
        }
    }
    // Misses noted while reporting (the callback runs outside code) join those left.
    for (auto& [key, misses] : unreported_) {
        auto& list = left[key];
        for (NetworkMiss& miss : misses) {
            if (std::find(list.begin(), list.end(), miss) == list.end()) {
                list.push_back(std::move(miss));
            }
        }
    }
    unreported_ = std::move(left);
}

} // namespace velmorin
