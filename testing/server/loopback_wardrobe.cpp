/*
 * Answers wardrobe requests from memory, writing each reply under the request's tag. A script set
 * by the test is consulted before the stored state is read or changed. Uploaded pieces gather
 * under their upload id until the last one turns them into a media record; saving copies that
 * record into the member's items, so the upload must be complete first.
 */
#include "testing/server/loopback_server.hpp"

#include "protocol/unicode/unicode.hpp"

#include <QByteArray>

#include <algorithm>

namespace velmorin::testing {

// True ends the request, even when the script holds no reply and nothing is written.
bool LoopbackServer::wardrobeScripted(Peer& peer, const Tag& tag, const ClientMessage& message) {
    const auto script = takeScripted(wardrobe_.scripted, message);
    if (!script) {
        return false;
    }
    if (script->reply) {
        write(peer, *script->reply, tag);
    }
    return true;
}

server::Wardrobe LoopbackServer::wardrobeOf(const Account& account) const {
    std::vector<WardrobeItem> all = wardrobe_.starters;
    // A member who has saved nothing has no entry and gets the starters alone.
    if (const auto own = wardrobe_.items.find(unicode::lowercased(account.name));
        own != wardrobe_.items.end()) {
        all.insert(all.end(), own->second.begin(), own->second.end());
    }
    return server::Wardrobe{.items = std::move(all)};
}

bool LoopbackServer::getWardrobe(Peer& peer, const Tag& tag, const client::GetWardrobe& message) {
    if (wardrobeScripted(peer, tag, message)) {
        return true;
    }
    write(peer, wardrobeOf(*me(peer)), tag);
    return true;
}

bool LoopbackServer::uploadPart(Peer& peer, const Tag& tag, const client::UploadPart& message) {
    if (message.kind != MediaInfo::prop) {
        return false;
    }
    if (wardrobeScripted(peer, tag, message)) {
        return true;
    }
    // The first piece creates the entry. Pieces are joined as they arrive and the index doesn't
    // place them, so they must come in order.
    std::string& bytes = wardrobe_.pieces[message.upload];
    bytes += QByteArray::fromBase64(QByteArray::fromStdString(message.data)).toStdString();
    // Indexes count from 0: with a count of 3, pieces 0 and 1 are answered here and piece 2 goes
    // on to store the picture.
    if (message.index + 1 < message.count) {
        write(peer, server::Ok{}, tag);
        return true;
    }
    const std::string id = makeID("prop");
    MediaInfo media{.id = id,
                    .kind = std::string(MediaInfo::prop),
                    .bytes = static_cast<int64_t>(bytes.size()),
                    .status =
                        std::string(wardrobe_.approveUploads ? MediaInfo::approved : MediaInfo::pending),
                    .url = wardrobe_.mediaBase + "/" + id + ".png"};
    // `bytes` refers into this entry, so its size had to be taken first.
    wardrobe_.pieces.erase(message.upload);
    wardrobe_.uploaded[id] = media;
    write(peer, server::MediaUploaded{.media = media}, tag);
    return true;
}

bool LoopbackServer::saveProp(Peer& peer, const Tag& tag, const client::SaveProp& message) {
    if (wardrobeScripted(peer, tag, message)) {
        return true;
    }
    const auto media = wardrobe_.uploaded.find(message.media);
    if (media == wardrobe_.uploaded.end()) {
        write(peer, server::Error{.message = "There's no such picture."}, tag);
        return true;
    }
    const Account* mine = me(peer);
    wardrobe_.items[unicode::lowercased(mine->name)].push_back(
        WardrobeItem{.media = media->second, .emoji = message.emoji, .name = message.name, .source = "own"});
    write(peer, wardrobeOf(*mine), tag);
    return true;
}

bool LoopbackServer::removeProp(Peer& peer, const Tag& tag, const client::RemoveProp& message) {
    if (wardrobeScripted(peer, tag, message)) {
        return true;
    }
    const Account* mine = me(peer);
    // Every item with this media id goes, even one saved twice; an id not found changes nothing
    // and still gets the wardrobe.
    std::erase_if(wardrobe_.items[unicode::lowercased(mine->name)],
                  [&](const WardrobeItem& item) { return item.media.id == message.media; });
    write(peer, wardrobeOf(*mine), tag);
    return true;
}

} // namespace velmorin::testing
