#pragma once
// The member's locker on the server: the skins and sound packs installed here follow the member to
// every device. The object knows the locker as the server last listed it, compares it with what this
// computer keeps, and carries out the steps that bring both in step, one at a time, each waiting for
// the server's replies (locker_transfers.cpp). It also makes the gallery requests (locker_gallery.cpp).
// Main thread only; the inventory is read and hashed on the package queue.
#include "clientkit/session/records/answer.hpp"
#include "clientkit/session/records/refusal_done.hpp"
#include "clientkit/session/session_services.hpp"
#include "protocol/packages/bytes.hpp"
#include "protocol/records/locker/locker.hpp"
#include "protocol/records/media/gallery_item.hpp"

#include <QObject>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmorin {

class FilePieces;
class UserDefaults;

class LockerSync : public QObject, public LockerLink {
    Q_OBJECT

public:
    using Folder = std::function<std::filesystem::path()>;
    using LookUpDone = std::function<void(const Answer<GalleryItem>& answer)>;

    // The seen keys, by account: the keys this device found in that account's locker at the end of
    // its last run. A key seen but gone from the locker was removed on another device.
    static constexpr std::string_view seenKey = "locker.seen";
    // Keys of packages installed here whose upload hasn't been taken yet: they win over the locker's
    // copy when they were installed after the locker took it, so a newer install isn't replaced by the
    // older one the locker still holds, nor an older one put over a newer install from another device.
    static constexpr std::string_view installedKey = "locker.installed";
    static constexpr std::string_view notSignedOn = "You're not signed on.";
    static constexpr std::string_view noGallery = "This server has no gallery.";
    // What the member reads when the locker sent bytes that aren't the item it lists; the same bytes are
    // not fetched again until the next sign-on.
    static Sentence damagedText(const OutsideWords& name) {
        return Sentence::of(
            "\u201C%1\u201D came from your locker damaged, so it wasn't installed. It's fetched "
            "again when you next sign on.",
            {name});
    }

    struct Download {
        LockerItem item;
    };
    struct Upload {
        std::string kind;
        std::string id;
        Bytes file;
    };
    struct Forget {
        std::string kind;
        std::string id;
    };
    using Step = std::variant<Download, Upload, Forget>;

    // A package kept beside an installed skin or pack, with its hash and when it was installed here
    // (milliseconds since 1970, as the locker's `at`).
    struct Kept {
        std::string kind;
        std::string id;
        Bytes file;
        std::string hash;
        int64_t installedAt = 0;
    };
    // By key (kind "/" id).
    using Inventory = std::map<std::string, Kept>;

    LockerSync(UserDefaults& defaults, Folder skins, Folder packs, QObject* parent = nullptr);
    ~LockerSync() override;

    // The process's locker, made at its first use over the settings given to useSharedDefaults (the
    // standard ones when none were given), the skin store's folder and the sound board's.
    static LockerSync& shared();
    static void useSharedDefaults(UserDefaults* defaults);
    // A link for the session that reaches the shared locker only when it is called.
    static std::shared_ptr<LockerLink> sharedLink();
    // Makes the skin store and the sound board tell the shared locker of installs and removals.
    static void tellSharedOfInstalls();

    const std::vector<LockerItem>& items() const { return items_; }
    int64_t used() const { return used_; }
    int64_t quota() const { return quota_; }
    const std::optional<Sentence>& problem() const { return problem_; }
    bool available() const { return available_; }
    bool galleryAvailable() const { return galleryAvailable_; }
    const std::optional<QUrl>& galleryPage() const { return galleryPage_; }
    const std::vector<GalleryItem>& shares() const { return shares_; }
    bool running() const { return running_; }
    bool again() const { return again_; }
    // Called after the locker installed or deleted a skin or pack here.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // LockerLink.
    void connected(RequestHook request, bool gallery, const std::optional<std::string>& page,
                   const std::optional<LockerAccount>& account) override;
    void received(const std::vector<LockerItem>& items, int64_t used, int64_t quota) override;
    void setShares(const std::vector<GalleryItem>& shares) override;

    // The member installed or removed a package here.
    void installed(std::string_view kind, const std::string& id);
    void removed(std::string_view kind, const std::string& id);
    // Plans and runs, or asks for one more run when one is under way.
    void sync();

    // What the folders keep, read whole and hashed; safe off the main thread.
    static Inventory local(const std::filesystem::path& skins, const std::filesystem::path& packs);
    Inventory local() const;
    std::vector<Step> plan() const;
    std::vector<Step> plan(const Inventory& local) const;

    // The gallery.
    std::optional<GalleryItem> share(const LockerItem& item) const;
    void shareToGallery(const LockerItem& item, RefusalDone done);
    void unshare(const GalleryItem& share);
    void lookUp(const std::string& share, LookUpDone done);
    void get(const std::string& share, RefusalDone done);
    // Where a skin share's preview picture is: the page, the share id and "preview.png" as path
    // segments; nothing for a text that is no share id.
    static std::optional<QUrl> previewAddress(const QUrl& page, std::string_view share);

    // The seen keys of this account, read afresh.
    std::set<std::string> seen() const;

signals:
    // Items, used, quota or problem.
    void lockerChanged();
    // Available, gallery or page.
    void availabilityChanged();
    void sharesChanged();
    void runningChanged();

private:
    using Plan = std::deque<Step>;
    using Next = std::function<void()>;

    template <class Success>
    void textRequest(const ClientMessage& message, RefusalDone done,
                     std::function<void(const Success&)> took);
    void setItems(const std::vector<LockerItem>& items, int64_t used, int64_t quota);
    void setProblem(const std::optional<Sentence>& problem);
    void setRunning(bool running);
    void storeSeen(const std::set<std::string>& keys);
    std::set<std::string> marked() const;
    void mark(const std::string& key, bool installedHere);
    void settleMarks(const Inventory& local);
    std::string accountKey() const;

    // Runs (locker_transfers.cpp).
    void run(std::shared_ptr<Plan> plan, uint64_t generation);
    void endRun();
    // A reply that can no longer come stops the run where it is, as signing off does.
    void stopRun(uint64_t generation);
    bool current(uint64_t generation) const { return generation == runGeneration_ && running_; }
    void downloadStep(const LockerItem& item, uint64_t generation, Next next);
    void download(const LockerItem& item, uint64_t generation,
                  std::function<void(std::optional<Bytes>)> done);
    void askPart(const LockerItem& item, int64_t index, std::shared_ptr<Bytes> buffer, uint64_t generation,
                 std::function<void(std::optional<Bytes>)> done);
    void uploadStep(const Upload& upload, uint64_t generation, Next next);
    void putPart(std::shared_ptr<FilePieces> pieces, int64_t index, uint64_t generation,
                 std::function<void(const std::optional<ServerMessage>&)> finish);
    void forgetStep(const Forget& forget, Next next);
    void install(const LockerItem& item, Bytes bytes, Next next);
    void changedHere();

    UserDefaults& defaults_;
    Folder skins_;
    Folder packs_;
    std::vector<LockerItem> items_;
    int64_t used_ = 0;
    int64_t quota_ = Locker::quota;
    std::optional<Sentence> problem_;
    bool available_ = false;
    bool galleryAvailable_ = false;
    std::optional<QUrl> galleryPage_;
    std::vector<GalleryItem> shares_;
    std::function<void()> onChange_;
    RequestHook request_;
    std::optional<LockerAccount> account_;
    bool running_ = false;
    bool again_ = false;
    // Counts runs and sessions: a reply or a step result of an older one has no effect.
    uint64_t runGeneration_ = 0;
    // Locker items (key and hash) whose download didn't match their hash in this session: fetched once,
    // not again at every sync.
    std::set<std::string> mismatched_;
};

} // namespace velmorin
