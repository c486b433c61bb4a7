// Buddy icons: the member's own icon item and upload, and fetching buddies' icons over the icon link.
#include "crypto/hash/digest.hpp"
#include "oscar/oscar.hpp"
#include "oscar/session/oscar_session.hpp"
#include "oscar/text/oscar_text.hpp"
#include "oscar/wire/flap_channels.hpp"

#include <algorithm>

namespace velmorin {
namespace {

using namespace flap_channels;

// Keeps the member's buddy icon in step with the server and moves icon pictures over a second
// link. setIcon stores the picture and iconItem puts its hash in the server-side list; the picture
// follows once bartReply reads that the server needs it. The optional bart_ holds the link's
// state: empty, BARTRequested, BARTConnecting, then BARTReady. fetchIcon and bartReply record work
// in iconQueue_ and uploadNeeded_, and bartWork asks for the link, waits, or sends that work.
// serviceResponse opens the link, linkReceived decodes its bytes, and bartSNAC marks it ready and
// flushes what is waiting.
constexpr std::string_view iconItemName = "1";
constexpr std::string_view iconsPhase = "icons";
// An upload carries the picture behind the SNAC header and its own type and length fields in one frame.
constexpr std::size_t maxIconBytes = 65535 - 10 - 4;

// bartSNAC asks this last, so that these messages on the icon link are dropped quietly instead of
// being reported as unhandled.
bool ignoredOnIcons(const SNAC& message) {
    const uint32_t k = key(message.foodGroup, message.subGroup);
    return k == key(0x01, 0x18) || k == key(0x01, 0x13) || k == key(0x10, 0x03);
}

// Passing both end iterators makes a hash of another length compare unequal instead of reading
// past the shorter one.
bool isClearHash(const Bytes& hash) {
    return std::equal(hash.begin(), hash.end(), OSCAR::BART::clearHash.begin(), OSCAR::BART::clearHash.end());
}

} // namespace

Outputs OSCARSession::setIcon(std::optional<Bytes> picture) {
    if (picture) {
        if (picture->size() > maxIconBytes) {
            return {event(OSCAREvent::Problem{"That picture is too large to use as a buddy icon."})};
        }
        const auto digest = crypto::md5(*picture);
        const Bytes hash(digest.begin(), digest.end());
        // The same picture set twice ends here, so it causes no list change and leaves a pending
        // upload alone.
        if (icon_ && icon_->hash == hash) {
            return {};
        }
        icon_ = Icon{std::move(*picture), hash};
    } else {
        if (!icon_) {
            return {};
        }
        icon_.reset();
    }
    // A pending upload request was about the previous picture. The new one waits for its own
    // bartReply.
    uploadNeeded_ = false;
    return phase_ == Phase::online ? iconItem() : Outputs{};
}

// Makes the list agree with icon_: inserts or updates the item when there is a picture, deletes it
// when there is none, and sends nothing when they already agree.
Outputs OSCARSession::iconItem() {
    if (!hasFeedbag_) {
        return {};
    }
    const auto existing = std::find_if(feedbag_.begin(), feedbag_.end(), [](const FeedbagItem& item) {
        return item.classID == OSCAR::Feedbag::classBART && item.name == iconItemName;
    });
    // A copy, because replace and erase below change feedbag_, while found is still read
    // afterwards.
    const std::optional<FeedbagItem> found =
        existing == feedbag_.end() ? std::nullopt : std::optional<FeedbagItem>(*existing);
    if (icon_) {
        if (found) {
            const auto info = tlvs::bytes(found->attributes, OSCAR::Feedbag::attrBARTInfo);
            // The value starts with a flags byte and a length byte, so the hash begins at offset
            // 2. The size check keeps begin() + 2 within the value.
            if (info && info->size() >= 2 && Bytes(info->begin() + 2, info->end()) == icon_->hash) {
                return {};
            }
        }
        // An existing item keeps its ID, which makes the change an update. A new item needs room
        // in the list and an unused ID; without either, nothing is sent.
        const auto itemID = found                              ? std::optional<uint16_t>(found->itemID)
                            : feedbag_.size() < maxListEntries ? unusedID(IDField::item)
                                                               : std::nullopt;
        if (!itemID) {
            return {};
        }
        // An MD5 hash has 16 bytes, so the value is 18 bytes long: the flag, the length 16, then
        // the hash.
        Bytes value{OSCAR::BART::flagCustom, static_cast<uint8_t>(icon_->hash.size())};
        value.insert(value.end(), icon_->hash.begin(), icon_->hash.end());
        const FeedbagItem item{std::string(iconItemName),
                               0,
                               *itemID,
                               OSCAR::Feedbag::classBART,
                               {TLV(OSCAR::Feedbag::attrBARTInfo, std::move(value))}};
        // The local list changes together with the message, so a later iconItem call compares
        // against the new hash.
        replace(item);
        Outputs out{snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::startCluster, Bytes{})};
        out.push_back(feedbagChange(found ? OSCAR::Feedbag::updateItem : OSCAR::Feedbag::insertItem, {item}));
        out.push_back(snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::endCluster, Bytes{}));
        return out;
    }
    if (!found) {
        return {};
    }
    std::erase(feedbag_, *found);
    Outputs out{snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::startCluster, Bytes{})};
    out.push_back(feedbagChange(OSCAR::Feedbag::deleteItem, {*found}));
    out.push_back(snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::endCluster, Bytes{}));
    return out;
}

// Reads the server's answer about an icon hash and starts an upload if its flags ask for one.
Outputs OSCARSession::bartReply(const SNAC& message) {
    OSCARReader reader = message.reader();
    const uint16_t type = reader.u16();
    const uint8_t flags = reader.u8();
    const Bytes hash = reader.take(reader.u8());
    // An answer about a picture that has since been replaced or removed carries another hash and
    // is ignored, so it cannot trigger an upload of the wrong picture.
    if (type != OSCAR::BART::typeBuddyIcon || !icon_ || icon_->hash != hash) {
        return {};
    }
    uploadNeeded_ = (flags & OSCAR::BART::flagUploadNeeded) != 0;
    return uploadNeeded_ ? bartWork() : Outputs{};
}

// Queues a download and lets bartWork decide whether it can go out now. Nothing is queued once
// noBART_ is set, since oserviceError has then given up on the icon service.
Outputs OSCARSession::fetchIcon(std::string_view name, const Bytes& hash) {
    // A hash longer than 255 bytes cannot be written in a download request.
    if (phase_ != Phase::online || hash.empty() || hash.size() > 0xFF || isClearHash(hash) || noBART_) {
        return {};
    }
    // One request a buddy: a newer hash replaces the one still waiting, so the queue stays as long as the
    // list however often the server changes a buddy's icon before the icon server is reached.
    const std::string wanted = OSCAR::normalize(name);
    const auto queued = std::find_if(iconQueue_.begin(), iconQueue_.end(), [&](const IconRequest& request) {
        return OSCAR::normalize(request.name) == wanted;
    });
    if (queued != iconQueue_.end()) {
        queued->hash = hash;
        return {};
    }
    iconQueue_.push_back(IconRequest{std::string(name), hash});
    return bartWork();
}

// Moves the icon work one step on. It is called whenever work is added and again when the link
// becomes ready, so callers need not know the link's state.
Outputs OSCARSession::bartWork() {
    if (phase_ != Phase::online || (iconQueue_.empty() && !uploadNeeded_)) {
        return {};
    }
    if (!bart_) {
        // Set before the request goes out, so further work finds bart_ filled and does not ask for
        // a second link.
        bart_ = BARTRequested{};
        return {snac(OSCAR::FoodGroup::oService, OSCAR::OService::serviceRequest,
                     OSCARWriter().u16(OSCAR::FoodGroup::bart))};
    }
    const auto* ready = std::get_if<BARTReady>(&*bart_);
    // The link is requested or connecting. The work stays recorded, and bartSNAC calls back here
    // once the link is ready.
    if (ready == nullptr) {
        return {};
    }
    const LinkID id = ready->id;
    Outputs out;
    for (const IconRequest& request : iconQueue_) {
        OSCARWriter body;
        body.string8(request.name).u8(1).u16(OSCAR::BART::typeBuddyIcon).u8(OSCAR::BART::flagCustom);
        body.u8(static_cast<uint8_t>(request.hash.size())).raw(request.hash);
        out.push_back(linkSNAC(id, OSCAR::FoodGroup::bart, OSCAR::BART::download, std::move(body.bytes)));
    }
    iconQueue_.clear();
    // The size limit also keeps the 16-bit length below exact: 65535 - 10 - 4 allows at most 65521
    // bytes.
    if (uploadNeeded_ && icon_ && icon_->data.size() <= maxIconBytes) {
        uploadNeeded_ = false;
        OSCARWriter body;
        body.u16(OSCAR::BART::typeBuddyIcon).u16(static_cast<uint16_t>(icon_->data.size())).raw(icon_->data);
        out.push_back(linkSNAC(id, OSCAR::FoodGroup::bart, OSCAR::BART::upload, std::move(body.bytes)));
    }
    return out;
}

// Takes the address and cookie of the icon server and asks for a link to it. Answers that arrive
// when no request is outstanding are ignored.
Outputs OSCARSession::serviceResponse(const SNAC& message) {
    const TLVs list = message.reader().tlvsToEnd();
    if (!bart_ || !std::holds_alternative<BARTRequested>(*bart_)) {
        return {};
    }
    // A response that names no food group is accepted as the answer to the outstanding request;
    // one that names another group is not.
    if (tlvs::has(list, OSCAR::OService::tlvFoodGroup) &&
        tlvs::u16(list, OSCAR::OService::tlvFoodGroup) != OSCAR::FoodGroup::bart) {
        return {};
    }
    const auto address = tlvs::string(list, OSCAR::OService::tlvReconnectHere);
    const auto cookie = tlvs::bytes(list, OSCAR::OService::tlvCookie);
    if (!address || !cookie) {
        return {};
    }
    auto [host, port] = split(*address, account_.port);
    // A fresh ID per link lets linkReceived and linkClosed tell late events of an earlier link
    // from those of this one.
    const LinkID id = ++lastLinkID_;
    bart_ = BARTConnecting{id, *cookie};
    // Bytes left from an earlier link would otherwise be decoded as the start of this one.
    bartDecoder_.clear();
    bartSequence_ = static_cast<uint16_t>(random_(0x8000));
    return {OSCAROutput::OpenLink{id, std::move(host), port}};
}

// While the icon service is being requested, an error is taken as its refusal: waiting work is
// dropped and noBART_ stops later fetches. In any other state the error goes to unhandled.
Outputs OSCARSession::oserviceError(const SNAC& message) {
    if (!bart_ || !std::holds_alternative<BARTRequested>(*bart_)) {
        return unhandled(message);
    }
    bart_.reset();
    noBART_ = true;
    iconQueue_.clear();
    uploadNeeded_ = false;
    return {};
}

// In BARTRequested there is no link yet, so the result is empty and compares unequal to every link
// ID.
std::optional<LinkID> OSCARSession::bartLinkID() const {
    if (!bart_) {
        return std::nullopt;
    }
    if (const auto* connecting = std::get_if<BARTConnecting>(&*bart_)) {
        return connecting->id;
    }
    if (const auto* ready = std::get_if<BARTReady>(&*bart_)) {
        return ready->id;
    }
    return std::nullopt;
}

// Encoding uses up one sequence number, so frames must be sent in the order in which they were
// built.
OSCAROutput OSCARSession::linkFrame(LinkID id, uint8_t channel, Bytes payload) {
    Bytes bytes = FLAPFrame{channel, bartSequence_, std::move(payload)}.encoded();
    ++bartSequence_;
    return OSCAROutput::SendLink{id, std::move(bytes)};
}

OSCAROutput OSCARSession::linkSNAC(LinkID id, uint16_t foodGroup, uint16_t subGroup, Bytes body) {
    const uint32_t request = nextRequestID();
    return linkFrame(id, channelData, SNAC(foodGroup, subGroup, 0, request, std::move(body)).encoded());
}

// Feeds received bytes to the decoder and handles each complete frame; a partial frame stays in
// the decoder until more bytes arrive.
Outputs OSCARSession::linkReceived(LinkID id, std::span<const uint8_t> bytes) {
    if (bartLinkID() != id || phase_ != Phase::online) {
        return {};
    }
    bartDecoder_.append(bytes);
    Outputs out;
    try {
        while (auto flap = bartDecoder_.next()) {
            switch (flap->channel) {
            case channelSignOn:
                // The cookie is returned only while connecting, so a repeated sign-on frame on a
                // ready link gets no answer. Dereferencing bart_ is valid here because the path
                // that empties it inside the loop returns at once.
                if (const auto* connecting = std::get_if<BARTConnecting>(&*bart_)) {
                    out.push_back(linkFrame(
                        id, channelSignOn,
                        OSCARWriter().u32(1).tlv(TLV(OSCAR::OService::tlvCookie, connecting->cookie)).bytes));
                }
                break;
            case channelData:
                append(out, bartSNAC(id, SNAC::parse(flap->payload)));
                break;
            case channelSignOff:
                dropBART();
                out.push_back(OSCAROutput::CloseLink{id});
                return out;
            default:
                break;
            }
        }
    } catch (const OSCARWireError&) {
        // Outputs from the frames before the bad one are kept; the link is then given up, as its
        // remaining bytes are no longer read.
        append(out, miss(OSCARMiss::Kind::malformed, "snac", std::string(iconsPhase)));
        dropBART();
        out.push_back(OSCAROutput::CloseLink{id});
    }
    return out;
}

Outputs OSCARSession::bartSNAC(LinkID id, const SNAC& message) {
    if (message.foodGroup == OSCAR::FoodGroup::oService && message.subGroup == OSCAR::OService::hostOnline) {
        // The state must change before bartWork runs below, or it would see a connecting link and
        // send nothing.
        bart_ = BARTReady{id};
        Outputs out{linkSNAC(id, OSCAR::FoodGroup::oService, OSCAR::OService::clientVersions,
                             OSCARWriter().u16(0x0001).u16(0x0004).u16(0x0010).u16(0x0001).bytes)};
        out.push_back(linkSNAC(id, OSCAR::FoodGroup::oService, OSCAR::OService::clientOnline,
                               OSCARWriter()
                                   .u16(0x0001)
                                   .u16(0x0004)
                                   .u16(0x0110)
                                   .u16(0x164F)
                                   .u16(0x0010)
                                   .u16(0x0001)
                                   .u16(0x0110)
                                   .u16(0x164F)
                                   .bytes));
        append(out, bartWork());
        return out;
    }
    if (message.foodGroup == OSCAR::FoodGroup::bart && message.subGroup == OSCAR::BART::downloadReply) {
        OSCARReader reader = message.reader();
        // The name is handed on as a label only; nothing here makes a file name of it.
        std::string name = reader.string8();
        reader.u16();
        reader.u8();
        Bytes hash = reader.take(reader.u8());
        Bytes picture = reader.take(reader.u16());
        // An empty picture produces no event, so the listener is not handed an icon without data.
        if (picture.empty()) {
            return {};
        }
        return {event(OSCAREvent::BuddyIcon{std::move(name), std::move(hash), std::move(picture)})};
    }
    if (ignoredOnIcons(message)) {
        return {};
    }
    return miss(OSCARMiss::Kind::unhandled, OSCARMiss::snac(message.foodGroup, message.subGroup),
                std::string(iconsPhase));
}

// Clears the queue as well, because a leftover entry would make fetchIcon merely update it and
// return without asking for a new link. uploadNeeded_ is kept, so the next bartWork can still
// upload.
void OSCARSession::dropBART() {
    bart_.reset();
    iconQueue_.clear();
}

// The link is already gone, so no CloseLink is sent. An ID other than the current one belongs to
// an older link and changes nothing.
Outputs OSCARSession::linkClosed(LinkID id, std::optional<std::string>) {
    if (bartLinkID() == id) {
        dropBART();
    }
    return {};
}

// Resets bart_ after reading the ID from it; a link that was requested but not opened has nothing
// to close.
Outputs OSCARSession::closeLinks() {
    Outputs out;
    if (const auto id = bartLinkID()) {
        out.push_back(OSCAROutput::CloseLink{*id});
    }
    bart_.reset();
    return out;
}

} // namespace velmorin
