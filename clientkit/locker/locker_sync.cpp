// The locker's state, the session's calls and the plan.
#include "clientkit/locker/locker_sync.hpp"

#include "clientkit/appearance/package_folder.hpp"
#include "clientkit/appearance/package_work.hpp"
#include "clientkit/appearance/skin_store.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/sounds/sound_board.hpp"
#include "protocol/unicode/unicode.hpp"

#include <algorithm>
#include <chrono>

namespace velmorin {
namespace fs = std::filesystem;
namespace {

// Keeps a member's locker and this computer's packages in step by comparing the server's last
// list, an inventory hashed from the folders, and two key sets kept in the user defaults. A
// session arrives through connected, a server list through received, and a local change through
// installed or removed. Server lists and installs lead to sync, which needs a session, builds the
// inventory off the main thread, then settles the marks, plans and starts the run back on it. One
// run goes at a time, and runGeneration_ makes the results of an older one drop out.
struct Shared {
    UserDefaults* defaults = nullptr;
    std::unique_ptr<LockerSync> locker;
};

Shared& sharedState() {
    static Shared state;
    return state;
}

// Looks the shared locker up at each call instead of holding it, so a link stays usable after
// useSharedDefaults has thrown the old locker away.
class SharedLink : public LockerLink {
public:
    void connected(RequestHook request, bool gallery, const std::optional<std::string>& page,
                   const std::optional<LockerAccount>& account) override {
        // Ending a session needs no locker that was never made.
        if (!request && !sharedState().locker) {
            return;
        }
        LockerSync::shared().connected(std::move(request), gallery, page, account);
    }
    void received(const std::vector<LockerItem>& items, int64_t used, int64_t quota) override {
        LockerSync::shared().received(items, used, quota);
    }
    void setShares(const std::vector<GalleryItem>& shares) override {
        LockerSync::shared().setShares(shares);
    }
};

// Must give the same text as LockerItem::key(), because plan and settleMarks look up keys of one
// kind among keys of the other.
std::string keyOf(std::string_view kind, std::string_view id) {
    return std::string(kind) + "/" + std::string(id);
}

// When the kept package was written, which is when it was installed here; 0 when that can't be read.
int64_t installedAt(const fs::path& kept) {
    // The error code keeps an unreadable file from throwing. The resulting 0 is not later than a
    // locker time of 0 or more, so such a package doesn't count as the newer one.
    std::error_code error;
    const auto written = fs::last_write_time(kept, error);
    if (error) {
        return 0;
    }
    // The file clock's epoch is the platform's choice. Converting to system time gives
    // milliseconds since 1970, which can be compared with an item's `at`.
    const auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

} // namespace

LockerSync::LockerSync(UserDefaults& defaults, Folder skins, Folder packs, QObject* parent)
    : QObject(parent), defaults_(defaults), skins_(std::move(skins)), packs_(std::move(packs)) {}

LockerSync::~LockerSync() = default;

LockerSync& LockerSync::shared() {
    Shared& state = sharedState();
    if (!state.locker) {
        state.locker = std::make_unique<LockerSync>(
            state.defaults != nullptr ? *state.defaults : UserDefaults::standard(),
            [] { return SkinStore::folder(); }, [] { return SoundBoard::packsFolder(); });
    }
    return *state.locker;
}

void LockerSync::useSharedDefaults(UserDefaults* defaults) {
    Shared& state = sharedState();
    // The locker goes first, because it holds a reference to the settings it was made with. The
    // next call of shared() makes a new one over the settings stored here.
    state.locker.reset();
    state.defaults = defaults;
}

std::shared_ptr<LockerLink> LockerSync::sharedLink() {
    return std::make_shared<SharedLink>();
}

void LockerSync::tellSharedOfInstalls() {
    const SoundBoard::Locker hooks{
        .installed = [](std::string_view kind, const std::string& id) { shared().installed(kind, id); },
        .removed = [](std::string_view kind, const std::string& id) { shared().removed(kind, id); }};
    SoundBoard::useLocker(hooks);
    SkinStore::useLocker(hooks);
}

void LockerSync::connected(RequestHook request, bool gallery, const std::optional<std::string>& page,
                           const std::optional<LockerAccount>& account) {
    request_ = std::move(request);
    // The account names the entry that holds the seen keys, so it is dropped together with the
    // session.
    account_ = request_ ? account : std::nullopt;
    const bool available = static_cast<bool>(request_);
    const bool galleryAvailable = available && gallery;
    std::optional<QUrl> galleryPage;
    if (galleryAvailable && page) {
        // A page address that strict parsing rejects leaves the gallery available, only without a
        // page.
        QUrl url(QString::fromStdString(*page), QUrl::StrictMode);
        if (url.isValid()) {
            galleryPage = url;
        }
    }
    // A new session, or none: whatever ran under the old one is over, and its late replies do nothing.
    ++runGeneration_;
    // Damaged downloads get another try in the new session.
    mismatched_.clear();
    again_ = false;
    // With the flag down, the new session's first list starts a run at once instead of only asking
    // for one more after a run that is already void.
    setRunning(false);
    if (!available) {
        setShares({});
    }
    // All three values are settled before the one signal, so a listener doesn't see a new gallery
    // flag beside an old page.
    if (available != available_ || galleryAvailable != galleryAvailable_ || galleryPage != galleryPage_) {
        available_ = available;
        galleryAvailable_ = galleryAvailable;
        galleryPage_ = galleryPage;
        emit availabilityChanged();
    }
}

void LockerSync::received(const std::vector<LockerItem>& items, int64_t used, int64_t quota) {
    // Stored before the sync, as the plan is made from items_.
    setItems(items, used, quota);
    sync();
}

void LockerSync::setShares(const std::vector<GalleryItem>& shares) {
    if (shares != shares_) {
        shares_ = shares;
        emit sharesChanged();
    }
}

void LockerSync::installed(std::string_view kind, const std::string& id) {
    // The mark is written even without a session. It stays in the defaults, so the package still
    // counts as installed here when a later session syncs.
    mark(keyOf(kind, id), true);
    setProblem(std::nullopt);
    sync();
}

void LockerSync::removed(std::string_view kind, const std::string& id) {
    mark(keyOf(kind, id), false);
    if (!request_) {
        return;
    }
    const auto found = std::ranges::find_if(
        items_, [&](const LockerItem& item) { return item.kind == kind && item.id == id; });
    if (found == items_.end()) {
        return;
    }
    // A key left among the seen ones after the item is gone would make plan take an unmarked
    // package of that key, found here later, for one removed on another device and forget it.
    std::set<std::string> keys = seen();
    keys.erase(found->key());
    storeSeen(keys);
    QPointer<LockerSync> self(this);
    request_(client::RemoveFromLocker{.kind = std::string(kind), .id = id},
             [self](const ServerMessage& reply) {
                 if (const auto* locker = std::get_if<server::LockerMessage>(&reply);
                     locker != nullptr && self) {
                     // The reply carries the locker's list after the request, so it goes the same
                     // way as a list the server sends unasked.
                     self->received(locker->items, locker->used, locker->quota);
                 }
                 return Reply::taken;
             },
             {});
}

void LockerSync::sync() {
    if (!request_) {
        return;
    }
    // Calls during a run start nothing of their own. However many come, they leave one flag, so
    // they ask for a single further run.
    if (running_) {
        again_ = true;
        return;
    }
    // Set before the inventory is read, not after, so a sync that comes while the hashing goes on
    // doesn't start a second run.
    setRunning(true);
    const uint64_t generation = ++runGeneration_;
    // Reading and hashing up to the whole quota stays off the main thread; the plan is made back on it,
    // where the seen keys are read.
    const fs::path skins = skins_();
    // Both folders are asked for here and copied into the job, which then touches no member of
    // this object from the other thread.
    const fs::path packs = packs_();
    PackageWork::run<Inventory>(
        this, [skins, packs] { return local(skins, packs); },
        [this, generation](const Inventory& inventory) {
            // If this run took generation 5 and a new session has since made it 6, the inventory
            // describes a run that is over and is dropped.
            if (current(generation)) {
                // Before the plan, which reads the marks: a mark that has served its purpose would
                // otherwise still count.
                settleMarks(inventory);
                auto steps = plan(inventory);
                run(std::make_shared<Plan>(std::make_move_iterator(steps.begin()),
                                           std::make_move_iterator(steps.end())),
                    generation);
            }
        });
}

LockerSync::Inventory LockerSync::local(const fs::path& skins, const fs::path& packs) {
    Inventory inventory;
    auto keep = [&inventory](std::string_view kind, const std::string& id, std::optional<Bytes> file,
                             const fs::path& path) {
        // A package whose original file isn't kept can't be hashed or uploaded. Left out of the
        // inventory, it is neither sent nor forgotten, and an item of the same key in the locker
        // is planned as a download.
        if (!file) {
            return;
        }
        // Taken before the bytes are moved into the entry below.
        std::string hash = Locker::hash(*file);
        inventory[keyOf(kind, id)] = Kept{.kind = std::string(kind),
                                          .id = id,
                                          .file = *std::move(file),
                                          .hash = std::move(hash),
                                          .installedAt = installedAt(path)};
    };
    for (const SkinStore::Installed& skin : SkinStore::installed(skins)) {
        keep(Locker::skin, skin.id, SkinStore::original(skin), skin.folder / SkinStore::originalName);
    }
    for (const SoundBoard::Pack& pack : SoundBoard::installedPacks(packs)) {
        // A pack without a folder has no file beside it to upload.
        if (pack.folder) {
            keep(Locker::sounds, pack.id, SoundBoard::original(pack),
                 *pack.folder / SoundBoard::originalName);
        }
    }
    return inventory;
}

LockerSync::Inventory LockerSync::local() const {
    return local(skins_(), packs_());
}

std::vector<LockerSync::Step> LockerSync::plan() const {
    return plan(local());
}

std::vector<LockerSync::Step> LockerSync::plan(const Inventory& local) const {
    const std::set<std::string> installedHere = marked();
    std::map<std::string, const LockerItem*> remote;
    for (const LockerItem& item : items_) {
        // Pointers into items_, good only while this call lasts, since setItems replaces the list.
        remote.emplace(item.key(), &item);
    }
    // A package installed here wins over the locker's copy only when it was installed after the locker
    // took that copy: it goes up instead of the older copy coming down. An older install here gives way
    // to the newer one another device put in the locker meanwhile.
    const auto newerHere = [&installedHere](const Kept& kept, const LockerItem& item) {
        // For a marked package installed at 2000, a locker copy from 1000 is older, so the package
        // goes up. A copy from 2000 or 3000 comes down instead, as a tie goes to the locker.
        // Without the mark the times don't count at all.
        return installedHere.contains(item.key()) && kept.installedAt > item.at;
    };
    std::vector<Step> downloads;
    std::vector<Step> others;
    for (const LockerItem& item : items_) {
        const auto here = local.find(item.key());
        if (here != local.end() && (here->second.hash == item.hash || newerHere(here->second, item))) {
            continue;
        }
        // The hash is part of the entry, so a damaged item is skipped only while the locker lists
        // the same bytes. A new version under the same key is fetched.
        if (mismatched_.contains(item.key() + "\n" + item.hash)) {
            continue;
        }
        downloads.emplace_back(Download{item});
    }
    // The map is ordered by key as plain strings: skins before sounds, capitals first.
    for (const auto& [key, kept] : local) {
        const auto inLocker = remote.find(key);
        if (inLocker != remote.end()) {
            // Both sides hold the key. Equal hashes need no step, and where the locker's copy
            // wins, the loop above has already dealt with it.
            if (inLocker->second->hash != kept.hash && newerHere(kept, *inLocker->second)) {
                others.emplace_back(Upload{.kind = kept.kind, .id = kept.id, .file = kept.file});
            }
            continue;
        }
        // Here but not in the locker: a seen key without a mark was removed on another device, so
        // it is forgotten here. A marked key was installed again since, and an unseen one was not
        // in this account's locker before, so both go up.
        if (!installedHere.contains(key) && seen().contains(key)) {
            others.emplace_back(Forget{.kind = kept.kind, .id = kept.id});
        } else {
            others.emplace_back(Upload{.kind = kept.kind, .id = kept.id, .file = kept.file});
        }
    }
    // Downloads run first, in the locker's order, then uploads and removals in key order.
    downloads.insert(downloads.end(), std::make_move_iterator(others.begin()),
                     std::make_move_iterator(others.end()));
    return downloads;
}

std::set<std::string> LockerSync::seen() const {
    const auto all = defaults_.stringListMap(seenKey);
    if (!all) {
        // With nothing recorded for the account no key counts as seen, so a first sync uploads the
        // packages found here and forgets none.
        return {};
    }
    const auto mine = all->find(accountKey());
    return mine == all->end() ? std::set<std::string>{}
                              : std::set<std::string>(mine->second.begin(), mine->second.end());
}

void LockerSync::storeSeen(const std::set<std::string>& keys) {
    // The whole map is read and written back with one entry replaced, which keeps the seen keys of
    // the other accounts on this computer.
    auto all = defaults_.stringListMap(seenKey).value_or(std::map<std::string, std::vector<std::string>>{});
    all[accountKey()] = std::vector<std::string>(keys.begin(), keys.end());
    defaults_.set(seenKey, all);
}

std::set<std::string> LockerSync::marked() const {
    // Unlike the seen keys, the marks are one list for all accounts.
    const auto keys = defaults_.strings(installedKey).value_or(std::vector<std::string>{});
    return {keys.begin(), keys.end()};
}

void LockerSync::mark(const std::string& key, bool installedHere) {
    std::set<std::string> keys = marked();
    // Both calls tell whether the set changed, so marking a key twice or clearing an absent one
    // writes nothing to the defaults.
    const bool changed = installedHere ? keys.insert(key).second : keys.erase(key) > 0;
    if (changed) {
        defaults_.set(installedKey, std::vector<std::string>(keys.begin(), keys.end()));
    }
}

void LockerSync::settleMarks(const Inventory& local) {
    // Once the locker holds the very package kept here, the install needs no upload any more: a later
    // version from another device must then come down, not be overwritten.
    for (const std::string& key : marked()) {
        const auto here = local.find(key);
        const auto held =
            std::ranges::find_if(items_, [&](const LockerItem& item) { return item.key() == key; });
        // A package missing on either side, or with a different hash, keeps its mark, because its
        // upload hasn't been confirmed by the locker's list.
        if (here != local.end() && held != items_.end() && held->hash == here->second.hash) {
            // The loop goes over a copy of the marks, so clearing one here doesn't disturb it.
            mark(key, false);
        }
    }
}

std::string LockerSync::accountKey() const {
    // Host "Chat.Example" with number 42 gives "chat.example#42", so the same host typed in other
    // capitals finds the same seen keys. Without an account the key is empty.
    return account_ ? unicode::lowercased(account_->host) + "#" + std::to_string(account_->number)
                    : std::string();
}

void LockerSync::setItems(const std::vector<LockerItem>& items, int64_t used, int64_t quota) {
    // A list equal to the last one sends no signal, and a change in several of the values sends
    // one.
    if (items != items_ || used != used_ || quota != quota_) {
        items_ = items;
        used_ = used;
        quota_ = quota;
        emit lockerChanged();
    }
}

void LockerSync::setProblem(const std::optional<Sentence>& problem) {
    if (problem != problem_) {
        problem_ = problem;
        emit lockerChanged();
    }
}

void LockerSync::setRunning(bool running) {
    if (running != running_) {
        running_ = running;
        emit runningChanged();
    }
}

} // namespace velmorin
