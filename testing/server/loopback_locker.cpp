// The loopback server's locker and gallery: each member's skins and sound packs, stored by SHA-256
// within the locker's limits, sent to every connection of the member at sign-on and on each change;
// and the gallery's shares, which members look up and get into their own lockers.
#include "crypto/encoding/base64.hpp"
#include "protocol/records/gallery/gallery.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTcpSocket>

#include <algorithm>

namespace velmorin::testing {
namespace {

// Each account holds its locker as two parts that have to agree: the list of items and
// lockerFiles, the bytes under the same "kind/id" key. An upload gathers in lockerUploads_ part by
// part and enters the locker only once the whole file has passed its checks. Sharing copies an
// item and its bytes into galleryShares_, and getting a share copies them into another locker.
// Changes to a locker end in lockerChanged, which answers the asker and updates the member's other
// connections. Handlers return false, writing nothing, when the server doesn't offer the
// capability they need.
std::string keyOf(std::string_view kind, std::string_view id) {
    return std::string(kind) + "/" + std::string(id);
}

bool isKind(std::string_view kind) {
    return std::ranges::find(Locker::kinds, kind) != Locker::kinds.end();
}

} // namespace

// With no list of capabilities set, nothing is offered.
bool LoopbackServer::offers(std::string_view capability) const {
    const auto& words = options_.capabilities;
    return words && std::ranges::find(*words, capability) != words->end();
}

// The space used is added up afresh from the items, so there is no separate total to keep in step:
// items of 300 and 500 bytes give 800.
server::LockerMessage LoopbackServer::lockerOf(const Account& account) const {
    int64_t used = 0;
    for (const LockerItem& item : account.locker) {
        used += item.bytes;
    }
    return {.items = account.locker, .used = used, .quota = Locker::quota};
}

// Gathers the account's shares whatever their status, so the sharer also sees those still waiting.
// The file's bytes aren't part of the answer.
server::GalleryShares LoopbackServer::sharesOf(const Account& account) const {
    server::GalleryShares mine;
    for (const GalleryShare& share : galleryShares_) {
        if (unicode::caseInsensitiveEqual(utf8Of(share.item.sharer), account.name)) {
            mine.items.push_back(share.item);
        }
    }
    return mine;
}

// The two capabilities are checked apart, so a server may offer either one alone.
void LoopbackServer::sendLocker(Peer& peer, const Account& account) {
    if (offers("locker")) {
        write(peer, lockerOf(account));
    }
    if (offers("gallery")) {
        write(peer, sharesOf(account));
    }
}

// Sends the full list rather than the difference. The asker gets it under the tag, and the
// member's other connections get the same list without one.
void LoopbackServer::lockerChanged(Peer& peer, const Tag& tag, const Account& account) {
    const server::LockerMessage list = lockerOf(account);
    write(peer, list, tag);
    for (auto& other : peers_) {
        if (other.get() != &peer && other->socket && other->member &&
            unicode::caseInsensitiveEqual(*other->member, account.name)) {
            write(*other, list);
        }
    }
}

bool LoopbackServer::getLocker(Peer& peer, const Tag& tag, const client::GetLocker&) {
    if (!offers("locker")) {
        return false;
    }
    write(peer, lockerOf(*me(peer)), tag);
    return true;
}

// Takes one part of an upload. Parts before the last are answered with Ok; the last one has the
// file checked, stored and answered with the new locker list.
bool LoopbackServer::putLocker(Peer& peer, const Tag& tag, const client::PutLocker& message) {
    if (!offers("locker")) {
        return false;
    }
    Account& mine = *me(peer);
    // Forgets the parts gathered so far, so a refused upload has to begin again at index 0. The
    // upload reference below is dead after this call, which is why callers return its result at
    // once.
    auto refuse = [&](const std::string& text) {
        lockerUploads_.erase(message.upload);
        write(peer, server::Error{.message = text}, tag);
        return true;
    };
    if (!isKind(message.kind)) {
        return refuse("The locker keeps skins and sound packs.");
    }
    LockerUpload& upload = lockerUploads_[message.upload];
    // Index 0 starts afresh, dropping whatever an earlier try left under the same upload id.
    if (message.index == 0) {
        upload = LockerUpload{.kind = message.kind, .count = message.count};
    }
    // Parts must come strictly in order, with the same count and kind as the first. After parts 0
    // and 1, only 2 is taken; a repeated 1 ends the upload.
    if (message.index != upload.next || message.count != upload.count || message.kind != upload.kind ||
        upload.count < 1) {
        return refuse("That upload's parts came out of order.");
    }
    const auto piece = crypto::base64Decode(message.data);
    if (!piece) {
        return refuse("That upload's part isn't base64.");
    }
    upload.bytes.insert(upload.bytes.end(), piece->begin(), piece->end());
    // Checked on each part and not just at the end, so an oversized upload is stopped as soon as
    // it passes the limit for its kind.
    if (static_cast<int64_t>(upload.bytes.size()) > Locker::maxBytes(upload.kind)) {
        return refuse("That file is too big for the locker.");
    }
    // With a count of 3, parts 0 and 1 bring next to 1 and 2 and stop here; part 2 brings it to 3
    // and goes on to the storing.
    if (++upload.next < upload.count) {
        write(peer, server::Ok{}, tag);
        return true;
    }
    // The bytes are moved out first, because the erase destroys the upload they belong to.
    const crypto::Bytes file = std::move(upload.bytes);
    lockerUploads_.erase(message.upload);
    Locker::CheckedPackage checked;
    try {
        // The item's id and name come from the file itself through this check, not from the
        // request. A file that fails throws, and its description becomes the error.
        checked = Locker::check(message.kind, file);
    } catch (const Locker::Problem& problem) {
        return refuse(problem.description());
    }
    const std::string key = keyOf(message.kind, checked.id);
    const auto replaced =
        std::ranges::find_if(mine.locker, [&](const LockerItem& item) { return item.key() == key; });
    // Starts from the new file and leaves out the item it replaces. With A at 300 bytes and B at
    // 500, a new A of 400 gives 400 + 0 + 500 = 900.
    int64_t used = static_cast<int64_t>(file.size());
    for (const LockerItem& item : mine.locker) {
        used += item.key() == key ? 0 : item.bytes;
    }
    // A replacement adds no item, so it is allowed even when the locker already holds the maximum.
    if (replaced == mine.locker.end() && static_cast<int64_t>(mine.locker.size()) >= Locker::maxItems) {
        return refuse("Your locker holds 10 things at most. Remove one first.");
    }
    if (used > Locker::quota) {
        return refuse("Your locker is full.");
    }
    LockerItem item{.kind = message.kind,
                    .id = checked.id,
                    .name = checked.name,
                    .hash = Locker::hash(file),
                    .bytes = static_cast<int64_t>(file.size()),
                    .at = stamp()};
    if (replaced != mine.locker.end()) {
        *replaced = item;
    } else {
        mine.locker.push_back(item);
    }
    // Stored under the key that the list entry has; getLockerPart and shareToGallery look the
    // bytes up by it.
    mine.lockerFiles[key] = file;
    lockerChanged(peer, tag, mine);
    return true;
}

// Sends one piece of a stored file. The client asks for the indexes from 0 to count - 1 in
// separate requests, and each answer repeats the hash and the count.
bool LoopbackServer::getLockerPart(Peer& peer, const Tag& tag, const client::GetLockerPart& message) {
    if (!offers("locker")) {
        return false;
    }
    const Account& mine = *me(peer);
    const std::string key = keyOf(message.kind, message.id);
    const auto item =
        std::ranges::find_if(mine.locker, [&](const LockerItem& held) { return held.key() == key; });
    const auto file = mine.lockerFiles.find(key);
    // A missing file counts as 0 parts.
    const int64_t count =
        file == mine.lockerFiles.end() ? 0 : Locker::parts(static_cast<int64_t>(file->second.size()));
    // The index is checked before it is turned into an offset, so the subtraction from the file's
    // size below can't go under zero.
    if (item == mine.locker.end() || file == mine.lockerFiles.end() || message.index < 0 ||
        message.index >= count) {
        write(peer, server::Error{.message = "That isn't in your locker."}, tag);
        return true;
    }
    const auto from = static_cast<std::size_t>(message.index * Locker::chunkSize);
    // The last piece may be shorter: in a file of two and a half chunks, index 2 starts two chunks
    // in and gets the remaining half.
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(Locker::chunkSize), file->second.size() - from);
    const crypto::ByteView piece(file->second.data() + from, length);
    write(peer,
          server::LockerPart{.kind = item->kind,
                             .id = item->id,
                             .hash = item->hash,
                             .index = message.index,
                             .count = count,
                             .data = crypto::base64Encode(piece)},
          tag);
    return true;
}

// Takes the item out of both the list and the files. A key that isn't there changes nothing, yet
// the list is still sent as the answer. Shares made from the item stay, since they hold their own
// bytes.
bool LoopbackServer::removeFromLocker(Peer& peer, const Tag& tag, const client::RemoveFromLocker& message) {
    if (!offers("locker")) {
        return false;
    }
    Account& mine = *me(peer);
    const std::string key = keyOf(message.kind, message.id);
    std::erase_if(mine.locker, [&](const LockerItem& item) { return item.key() == key; });
    mine.lockerFiles.erase(key);
    lockerChanged(peer, tag, mine);
    return true;
}

bool LoopbackServer::shareToGallery(Peer& peer, const Tag& tag, const client::ShareToGallery& message) {
    if (!offers("gallery")) {
        return false;
    }
    const Account& mine = *me(peer);
    const std::string key = keyOf(message.kind, message.id);
    const auto item =
        std::ranges::find_if(mine.locker, [&](const LockerItem& held) { return held.key() == key; });
    if (item == mine.locker.end()) {
        write(peer, server::Error{.message = "Only what's in your locker can be shared."}, tag);
        return true;
    }
    // at() throws if the key is missing, so this relies on each listed item having its bytes in
    // lockerFiles.
    const crypto::Bytes& file = mine.lockerFiles.at(key);
    // A new share starts as waiting, and getFromGallery won't hand it out until its status is
    // published. Sharing the same item again adds another share with its own id.
    galleryShares_.push_back(GalleryShare{.item = {.share = Gallery::newShareID(),
                                                   .kind = item->kind,
                                                   .id = item->id,
                                                   .name = item->name,
                                                   .author = Gallery::author(item->kind, file),
                                                   .sharer = mine.name,
                                                   .hash = item->hash,
                                                   .bytes = item->bytes,
                                                   .status = std::string(Gallery::waiting),
                                                   .reason = std::nullopt,
                                                   .at = stamp(),
                                                   .gets = 0},
                                          .file = file});
    write(peer, sharesOf(mine), tag);
    return true;
}

bool LoopbackServer::unshareFromGallery(Peer& peer, const Tag& tag,
                                        const client::UnshareFromGallery& message) {
    if (!offers("gallery")) {
        return false;
    }
    const Account& mine = *me(peer);
    // Both the share's id and the sharer have to match, so a member can't take down someone else's
    // share. The answer is the asker's own list, whether or not anything was removed.
    std::erase_if(galleryShares_, [&](const GalleryShare& share) {
        return share.item.share == message.share &&
               unicode::caseInsensitiveEqual(utf8Of(share.item.sharer), mine.name);
    });
    write(peer, sharesOf(mine), tag);
    return true;
}

bool LoopbackServer::getGalleryShares(Peer& peer, const Tag& tag, const client::GetGalleryShares&) {
    if (!offers("gallery")) {
        return false;
    }
    write(peer, sharesOf(*me(peer)), tag);
    return true;
}

// Looks a share up by its id for any member. Only removed ones are hidden here, while
// getFromGallery also turns away those not yet published.
bool LoopbackServer::galleryItem(Peer& peer, const Tag& tag, const client::GalleryItemMessage& message) {
    if (!offers("gallery")) {
        return false;
    }
    const auto found = std::ranges::find_if(galleryShares_, [&](const GalleryShare& share) {
        return share.item.share == message.share && share.item.status != Gallery::removed;
    });
    if (found == galleryShares_.end()) {
        write(peer, server::Error{.message = "That share isn't in the gallery."}, tag);
        return true;
    }
    write(peer, server::GalleryItemMessage{.item = found->item}, tag);
    return true;
}

// Copies a published share into the asker's locker, replacing an item with the same kind and id.
// It needs both capabilities, since it reads from one store and writes to the other.
bool LoopbackServer::getFromGallery(Peer& peer, const Tag& tag, const client::GetFromGallery& message) {
    if (!offers("gallery") || !offers("locker")) {
        return false;
    }
    Account& mine = *me(peer);
    const auto found = std::ranges::find_if(galleryShares_, [&](const GalleryShare& share) {
        return share.item.share == message.share && share.item.status == Gallery::published;
    });
    if (found == galleryShares_.end()) {
        write(peer, server::Error{.message = "That share isn't in the gallery."}, tag);
        return true;
    }
    const GalleryItem& shared = found->item;
    const std::string key = keyOf(shared.kind, shared.id);
    const auto replaced =
        std::ranges::find_if(mine.locker, [&](const LockerItem& item) { return item.key() == key; });
    // As in putLocker, a full locker still accepts a replacement.
    if (replaced == mine.locker.end() && static_cast<int64_t>(mine.locker.size()) >= Locker::maxItems) {
        write(peer, server::Error{.message = "Your locker holds 10 things at most. Remove one first."}, tag);
        return true;
    }
    const LockerItem item{.kind = shared.kind,
                          .id = shared.id,
                          .name = shared.name,
                          .hash = shared.hash,
                          .bytes = shared.bytes,
                          .at = stamp()};
    if (replaced != mine.locker.end()) {
        *replaced = item;
    } else {
        mine.locker.push_back(item);
    }
    // The locker gets its own copy of the bytes, so it keeps the file if the share is later taken
    // down.
    mine.lockerFiles[key] = found->file;
    // Counts each successful get, including a member getting the same share again.
    ++found->item.gets;
    lockerChanged(peer, tag, mine);
    return true;
}

} // namespace velmorin::testing
