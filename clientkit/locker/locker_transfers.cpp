// Carrying a plan out: one step at a time, each network step waiting for its replies. Packages travel
// in parts of Locker::chunkSize bytes as base64; a download is checked against the item's hash before
// the skin store or the sound-pack installer sees it.
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/appearance/package_work.hpp"
#include "clientkit/appearance/skin_store.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/sounds/sound_board.hpp"
#include "crypto/encoding/base64.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/wire/file_pieces.hpp"

#include <QPointer>

namespace velmorin {
namespace fs = std::filesystem;
namespace {

// The session's stand-in when a request had no answer in time: the run stops as if the connection
// had gone, rather than taking it for the server's refusal.
bool unanswered(const ServerMessage& reply) {
    // The match is on the exact message text, so an Error with any other wording counts as a real
    // answer.
    const auto* error = std::get_if<server::Error>(&reply);
    return error != nullptr && error->message == ChatClient::unansweredRequestText;
}

// Carries the result of the install work back to the callback. The failure text is filled for
// mismatched and failed, and stays empty for installed.
struct InstallOutcome {
    enum class Kind { mismatched, installed, failed };
    Kind kind = Kind::installed;
    std::string failure;
};

} // namespace

// Takes one step off the plan and gives it a Next that calls run() again with the same plan, so
// steps never overlap. An outdated generation ends the chain here without endRun(), and an empty
// plan is the normal finish.
void LockerSync::run(std::shared_ptr<Plan> plan, uint64_t generation) {
    if (!current(generation)) {
        return;
    }
    if (plan->empty()) {
        endRun();
        return;
    }
    // Moved out before pop_front() destroys the element. The step then lives only as long as this
    // call, so whatever waits for a reply has to copy what it needs from it.
    Step step = std::move(plan->front());
    plan->pop_front();
    QPointer<LockerSync> self(this);
    Next next = [self, plan, generation] {
        if (self) {
            self->run(plan, generation);
        }
    };
    if (const auto* download = std::get_if<Download>(&step)) {
        downloadStep(download->item, generation, std::move(next));
    } else if (const auto* upload = std::get_if<Upload>(&step)) {
        uploadStep(*upload, generation, std::move(next));
    } else {
        forgetStep(std::get<Forget>(step), std::move(next));
    }
}

// Reached only when the plan has run out, so the keys are stored as seen only after every step had
// its turn; a stopped run stores nothing.
void LockerSync::endRun() {
    std::set<std::string> keys;
    for (const LockerItem& item : items_) {
        keys.insert(item.key());
    }
    storeSeen(keys);
    setRunning(false);
    if (again_) {
        // Cleared before sync(), so one request for another round starts one round.
        again_ = false;
        sync();
    }
}

// Ends a run whose connection is gone. Raising the generation makes callbacks that still carry the
// old number drop out at their current() check, and a waiting request for another round is dropped
// with the run.
void LockerSync::stopRun(uint64_t generation) {
    if (!current(generation)) {
        return;
    }
    ++runGeneration_;
    again_ = false;
    setRunning(false);
}

// An item that can't be fetched is skipped and the plan goes on. Only a stopped run leaves next
// uncalled. With no way to send requests the step is passed over, so later forget steps still
// happen.
void LockerSync::downloadStep(const LockerItem& item, uint64_t generation, Next next) {
    if (!request_) {
        next();
        return;
    }
    QPointer<LockerSync> self(this);
    download(item, generation, [self, item, next](std::optional<Bytes> bytes) {
        if (!self) {
            return;
        }
        if (bytes) {
            self->install(item, *std::move(bytes), next);
        } else {
            next();
        }
    });
}

void LockerSync::download(const LockerItem& item, uint64_t generation,
                          std::function<void(std::optional<Bytes>)> done) {
    askPart(item, 0, std::make_shared<Bytes>(), generation, std::move(done));
}

// Asks for one part, and the reply handler asks for the next, with the shared buffer growing along
// the chain. The callback done gets the whole package or nullopt; it isn't called at all when the
// run was stopped or the object is gone.
void LockerSync::askPart(const LockerItem& item, int64_t index, std::shared_ptr<Bytes> buffer,
                         uint64_t generation, std::function<void(std::optional<Bytes>)> done) {
    QPointer<LockerSync> self(this);
    auto onReply = [self, item, index, buffer, generation, done](const ServerMessage& reply) {
        if (!self || !self->current(generation)) {
            return Reply::taken;
        }
        // Checked before the reply is read as a part: otherwise a timeout would look like a
        // refusal of this item, and the run would move on to the next step.
        if (unanswered(reply)) {
            self->stopRun(generation);
            return Reply::taken;
        }
        // A refusal arrives as an Error, which leaves part null and gives up this item alone. The
        // hash is compared on every part, so pieces labelled with another copy's hash are never
        // joined to this one.
        const auto* part = std::get_if<server::LockerPart>(&reply);
        // No more parts than the largest package of the kind fills: a server's count alone never keeps a
        // download asking.
        if (part == nullptr || part->index != index || part->hash != item.hash ||
            part->count > Locker::parts(Locker::maxBytes(item.kind))) {
            done(std::nullopt);
            return Reply::taken;
        }
        // The size is added up before the insert, so the buffer never grows past the limit for the
        // kind, even when single parts are larger than expected.
        const auto decoded = crypto::base64Decode(part->data);
        if (!decoded ||
            static_cast<int64_t>(buffer->size() + decoded->size()) > Locker::maxBytes(item.kind)) {
            done(std::nullopt);
            return Reply::taken;
        }
        buffer->insert(buffer->end(), decoded->begin(), decoded->end());
        // With a count of 3, indexes 0 and 1 ask on and index 2 finishes. A count of 0 finishes
        // after the first part.
        if (index + 1 >= part->count) {
            done(std::move(*buffer));
        } else if (!self->request_) {
            done(std::nullopt);
        } else {
            self->askPart(item, index + 1, buffer, generation, done);
        }
        return Reply::taken;
    };
    auto onLost = [self, generation] {
        if (self) {
            self->stopRun(generation);
        }
    };
    request_(client::GetLockerPart{.kind = item.kind, .id = item.id, .index = index}, std::move(onReply),
             std::move(onLost));
}

// Checks and installs a downloaded package, then continues the plan whatever came of it. The
// folders are read here and copied into the work, which therefore touches no member of this
// object.
void LockerSync::install(const LockerItem& item, Bytes bytes, Next next) {
    const fs::path skins = skins_();
    const fs::path packs = packs_();
    const bool skin = item.kind == Locker::skin;
    auto work = [item, bytes = std::move(bytes), skins, packs, skin]() -> InstallOutcome {
        if (Locker::hash(bytes) != item.hash) {
            return {.kind = InstallOutcome::Kind::mismatched,
                    .failure = "the download doesn't match the locker's copy"};
        }
        // An exception becomes an outcome, so a package that the installer rejects still reaches
        // the callback and the next step.
        try {
            if (skin) {
                SkinStore::install(bytes, skins, packs, SoundBoard::checkSound);
            } else {
                SoundBoard::install(SoundPacks::unpack(bytes), bytes, packs, SoundBoard::checkSound);
            }
            return {.kind = InstallOutcome::Kind::installed};
        } catch (const std::exception& failure) {
            return {.kind = InstallOutcome::Kind::failed, .failure = failure.what()};
        }
    };
    QPointer<LockerSync> self(this);
    PackageWork::run<InstallOutcome>(
        this, std::move(work), [self, item, skin, next](const InstallOutcome& outcome) {
            switch (outcome.kind) {
            // The remembered entry joins key and hash, so a different copy under the same key
            // isn't covered by it.
            case InstallOutcome::Kind::mismatched:
                // Said once and not fetched again in this session: the server would send the same bytes at
                // every sync.
                self->mismatched_.insert(item.key() + "\n" + item.hash);
                Log::session().info("locker: " + item.key() + " didn't install: " + outcome.failure);
                self->setProblem(damagedText(item.name.empty() ? OutsideWords(item.id) : item.name));
                break;
            case InstallOutcome::Kind::installed:
                if (skin) {
                    AppearanceStore::shared().reloadSkin();
                }
                self->changedHere();
                break;
            // Only logged: the member sees no problem text, and nothing is added to mismatched_.
            case InstallOutcome::Kind::failed:
                Log::session().info("locker: " + item.key() + " didn't install: " + outcome.failure);
                break;
            }
            next();
        });
}

// Sends one package and settles its mark from the final reply. The mark is cleared only when the
// server answers with a locker list or a plain Ok; a refusal, or no final reply, leaves it as it
// was.
void LockerSync::uploadStep(const Upload& upload, uint64_t generation, Next next) {
    if (!request_) {
        next();
        return;
    }
    const std::string key = upload.kind + "/" + upload.id;
    QPointer<LockerSync> self(this);
    // Completion with the final reply: nothing when the next part couldn't go.
    auto finish = [self, upload, key, next](const std::optional<ServerMessage>& reply) {
        if (!self) {
            return;
        }
        if (reply) {
            if (const auto* error = std::get_if<server::Error>(&*reply)) {
                self->setProblem(Sentence::said(error->message));
                Log::session().info("locker: " + key + " wasn't taken: " + error->message);
            } else if (const auto* locker = std::get_if<server::LockerMessage>(&*reply)) {
                self->setItems(locker->items, locker->used, locker->quota);
                self->mark(key, false);
            } else if (std::holds_alternative<server::Ok>(*reply)) {
                self->mark(key, false);
            }
        }
        next();
    };
    putPart(std::make_shared<FilePieces>(upload.kind, upload.file), 0, generation, std::move(finish));
}

// Sends one part and lets its reply decide about the next. A stopped run never calls finish, so
// neither the mark nor the plan moves on.
void LockerSync::putPart(std::shared_ptr<FilePieces> pieces, int64_t index, uint64_t generation,
                         std::function<void(const std::optional<ServerMessage>&)> finish) {
    QPointer<LockerSync> self(this);
    auto onReply = [self, pieces, index, generation, finish](const ServerMessage& reply) {
        if (!self || !self->current(generation)) {
            return Reply::taken;
        }
        if (unanswered(reply)) {
            self->stopRun(generation);
            return Reply::taken;
        }
        // For a file of 3 parts, Ok at index 0 or 1 sends the next one, while Ok at index 2 falls
        // through to finish. An Error at index 0 falls through too, and the remaining parts are
        // never sent.
        if (std::holds_alternative<server::Ok>(reply) && index + 1 < pieces->count()) {
            if (self->request_) {
                self->putPart(pieces, index + 1, generation, finish);
            } else {
                finish(std::nullopt);
            }
            return Reply::taken;
        }
        finish(reply);
        return Reply::taken;
    };
    auto onLost = [self, generation] {
        if (self) {
            self->stopRun(generation);
        }
    };
    request_(ClientMessage{pieces->lockerPiece(index)}, std::move(onReply), std::move(onLost));
}

// Removes the local copy of an item. It takes no generation because it asks the server nothing;
// the run() call behind next makes that check.
void LockerSync::forgetStep(const Forget& forget, Next next) {
    const fs::path skins = skins_();
    const fs::path packs = packs_();
    const bool skin = forget.kind == Locker::skin;
    // Deleted directly: the stores' own removal would tell the locker and take the item off the server.
    auto work = [forget, skins, packs, skin]() -> bool {
        std::error_code ignored;
        if (skin) {
            // The folder comes from the scan of what is installed, never from the id itself, so an
            // id with no match removes nothing.
            for (const SkinStore::Installed& installed : SkinStore::installed(skins)) {
                if (installed.id == forget.id) {
                    fs::remove_all(installed.folder, ignored);
                    break;
                }
            }
        } else if (forget.kind == Locker::sounds) {
            // A pack without a folder has nothing on disk to delete and is passed over.
            for (const SoundBoard::Pack& pack : SoundBoard::installedPacks(packs)) {
                if (pack.id == forget.id && pack.folder) {
                    fs::remove_all(*pack.folder, ignored);
                    break;
                }
            }
        }
        // Tells the callback whether a skin was concerned, not whether anything was deleted.
        return skin;
    };
    QPointer<LockerSync> self(this);
    PackageWork::run<bool>(this, std::move(work), [self, next](const bool& skin) {
        if (skin) {
            AppearanceStore::shared().reloadSkin();
        }
        self->changedHere();
        next();
    });
}

void LockerSync::changedHere() {
    if (onChange_) {
        onChange_();
    }
}

} // namespace velmorin
