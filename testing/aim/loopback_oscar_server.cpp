/*
 * Plays an OSCAR service for tests on two local ports. The authorizer checks a password hash and
 * hands out a cookie; the second port takes that cookie, and bos() ties the connection to its
 * member with claim() and passes later SNACs to bosSnac(). Buddy-icon links come to the same port
 * with cookies of their own. accounts_, indexed by key(name), holds the state that replies are
 * built from, and tellWatchers() and tellDeparture() send its changes to those who list the
 * member.
 */
#include "testing/aim/loopback_oscar_server.hpp"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <algorithm>

namespace velmorin::aimtest {
namespace {

constexpr uint16_t tlvScreenName = 0x01, tlvReconnectHere = 0x05, tlvCookie = 0x06, tlvErrorSubcode = 0x08,
                   tlvPasswordHash = 0x25;
constexpr uint16_t incorrectPassword = 0x0005;
constexpr uint16_t flagAIM = 0x0010, flagAway = 0x0020;
constexpr uint16_t tlvStatus = 0x06;
constexpr uint32_t statusInvisible = 0x00000100;
// ICBM error: the buddy is not signed on.
constexpr uint16_t notLoggedOn = 0x0004;

QByteArray u16Bytes(uint16_t value) {
    return Writer().u16(value).bytes;
}

uint32_t nowSeconds() {
    return static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
}

// MD5 over the challenge, the raw 16-byte MD5 of the password and a fixed string, so the password
// itself isn't sent. The parameter key is the challenge here and hides the key() function. The
// client must join the same three parts in this order or the login is refused.
QByteArray challengeHash(const std::string& key, const std::string& password) {
    const QByteArray inner =
        QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Md5);
    return QCryptographicHash::hash(QByteArray::fromStdString(key) + inner + "AOL Instant Messenger (SM)",
                                    QCryptographicHash::Md5);
}

} // namespace

LoopbackOSCARServer::LoopbackOSCARServer(QObject* parent) : FlapPeers(parent) {
    connect(&authorizer_, &QTcpServer::newConnection, this, [this] { accept(authorizer_, authorizerRole); });
    connect(&bosServer_, &QTcpServer::newConnection, this, [this] { accept(bosServer_, bosRole); });
}

LoopbackOSCARServer::~LoopbackOSCARServer() {
    stop();
}

bool LoopbackOSCARServer::start() {
    return listen();
}

bool LoopbackOSCARServer::listen() {
    if (!authorizer_.listen(QHostAddress::LocalHost, authorizerPort_) ||
        !bosServer_.listen(QHostAddress::LocalHost, bosPort_)) {
        return false;
    }
    // The bound ports are kept, so a port of 0, for which Qt picks a free one, is replaced by the
    // real number. restart() then listens on the same ports, and the authorizer sends clients to
    // bosPort_. held_ is released once both listeners are up.
    authorizerPort_ = authorizer_.serverPort();
    bosPort_ = bosServer_.serverPort();
    held_.release();
    return true;
}

void LoopbackOSCARServer::stop() {
    // Listeners close first, so no new connection comes in while the others are cut. closeAll()
    // keeps left() from running, so the flags are cleared by hand below: no departure is sent and
    // signedOff isn't emitted. The away message stays, which left() would have cleared.
    authorizer_.close();
    bosServer_.close();
    held_.hold(authorizerPort_);
    held_.hold(bosPort_);
    closeAll();
    for (auto& [key, account] : accounts_) {
        account.online = false;
        account.invisible = false;
    }
}

bool LoopbackOSCARServer::restart() {
    return listen();
}

void LoopbackOSCARServer::addAccount(const std::string& name, const std::string& password,
                                     std::vector<Group> groups) {
    accounts_[key(name)] = Account{.name = name, .password = password, .groups = std::move(groups)};
}

bool LoopbackOSCARServer::isOnline(const std::string& name) const {
    const auto found = accounts_.find(key(name));
    return found != accounts_.end() && found->second.online;
}

std::size_t LoopbackOSCARServer::storedFor(const std::string& name) const {
    const auto found = stored_.find(key(name));
    return found != stored_.end() ? found->second.size() : 0;
}

void LoopbackOSCARServer::inject(const std::string& name, const QByteArray& bytes) {
    if (Peer* peer = peerOf(key(name))) {
        // Sent as they are, with no FLAP header added and peer.sequence not advanced, so cut or
        // broken frames can be sent.
        sendRaw(*peer, bytes);
    }
}

void LoopbackOSCARServer::sendSnacTo(const std::string& name, uint16_t family, uint16_t subtype,
                                     const QByteArray& body) {
    if (Peer* peer = peerOf(key(name)); peer != nullptr && peer->role == bosRole) {
        sendSnac(*peer, family, subtype, 0, body);
    }
}

void LoopbackOSCARServer::joined(Peer& peer) {
    send(peer, 1, Writer().u32(1).bytes);
}

void LoopbackOSCARServer::frame(Peer& peer, const Flap& frame) {
    if (peer.role == bartRole) {
        if (frame.channel == 2) {
            if (const auto snac = parseSnac(frame.payload)) {
                bart(peer, *snac);
            }
        }
        return;
    }
    if (peer.role == bosRole) {
        bos(peer, frame);
    } else {
        authorizer(peer, frame);
    }
}

void LoopbackOSCARServer::sendSnac(Peer& peer, uint16_t family, uint16_t subtype, uint32_t request,
                                   const QByteArray& body) {
    send(peer, 2, snacBytes(family, subtype, request, body));
}

// Sign-on takes two requests on one connection. Subtype 0x06 gets a challenge, kept in the peer,
// and subtype 0x02 must bring the hash made from it. Either outcome of the second goes back as
// subtype 0x03 with the request's id, and then the connection closes.
void LoopbackOSCARServer::authorizer(Peer& peer, const Flap& frame) {
    if (frame.channel != 2) {
        return;
    }
    const auto snac = parseSnac(frame.payload);
    if (!snac || snac->family != 0x17) {
        return;
    }
    Reader reader{snac->body};
    if (snac->subtype == 0x06) {
        peer.challenge = "challenge-" + std::to_string(++challenges_);
        sendSnac(peer, 0x17, 0x07, snac->request, Writer().string16(peer.challenge).bytes);
        return;
    }
    if (snac->subtype != 0x02) {
        return;
    }
    auto list = reader.tlvs();
    const std::string name = list[tlvScreenName].toStdString();
    const auto account = accounts_.find(key(name));
    Writer reply;
    // An unknown name, a login with no challenge asked for and a wrong hash get the same answer.
    // The account is tested first because the last test reads it.
    if (account == accounts_.end() || peer.challenge.empty() ||
        list[tlvPasswordHash] != challengeHash(peer.challenge, account->second.password)) {
        ++refusals_;
        reply.tlv(tlvScreenName, name).tlv(tlvErrorSubcode, u16Bytes(incorrectPassword));
        sendSnac(peer, 0x17, 0x03, snac->request, reply.bytes);
        // Unlike abort(), this lets the reply be written before the connection closes.
        peer.socket->disconnectFromHost();
        return;
    }
    QByteArray cookie(16, '\0');
    for (char& c : cookie) {
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    cookies_[cookie] = key(name);
    reply.tlv(tlvScreenName, account->second.name)
        .tlv(tlvReconnectHere, "127.0.0.1:" + std::to_string(bosPort_))
        .tlv(tlvCookie, cookie);
    sendSnac(peer, 0x17, 0x03, snac->request, reply.bytes);
    peer.socket->disconnectFromHost();
}

// member must be a key already; the buddy names are turned into keys here, so "Ann B" in a group
// matches "annb".
bool LoopbackOSCARServer::lists(const Account& account, const std::string& member) const {
    return std::any_of(account.groups.begin(), account.groups.end(), [&](const Group& group) {
        return std::any_of(group.buddies.begin(), group.buddies.end(),
                           [&](const std::string& buddy) { return key(buddy) == member; });
    });
}

// Returns keys, ready for peerOf(), of the online accounts that list the member. An invisible
// account still watches others. Answering buddies are added without groups, so they don't appear
// here.
std::vector<std::string> LoopbackOSCARServer::watchers(const std::string& member) const {
    std::vector<std::string> out;
    for (const auto& [name, account] : accounts_) {
        if (name != member && account.online && lists(account, member)) {
            out.push_back(name);
        }
    }
    return out;
}

QByteArray LoopbackOSCARServer::userInfo(const Account& account) const {
    Writer tlvs;
    const uint16_t flags = account.awayMessage.empty() ? flagAIM : static_cast<uint16_t>(flagAIM | flagAway);
    tlvs.tlv(0x01, u16Bytes(flags)).tlv(0x03, Writer().u32(account.onlineSince).bytes);
    // The count must match the TLVs written: 2, or 3 with an icon. The block has no byte length to
    // go by, and callers append TLVs of their own right after it, which a count too high would
    // take in.
    uint16_t count = 2;
    if (!account.iconHash.isEmpty()) {
        // The buddy icon's item: type, flags, hash.
        tlvs.tlv(0x1D, Writer()
                           .u16(0x0001)
                           .u8(0x01)
                           .u8(static_cast<uint8_t>(account.iconHash.size()))
                           .raw(account.iconHash)
                           .bytes);
        ++count;
    }
    return Writer().string8(account.name).u16(0).u16(count).raw(tlvs.bytes).bytes;
}

// Item ids run on through all groups. With groups A (x, y) and B (z), the root lists groups 1 and
// 2, A lists items 1 and 2, B lists item 3, and count ends at 6: the root, two groups and three
// buddies. The root and the groups carry item id 0.
QByteArray LoopbackOSCARServer::feedbag(const Account& account) const {
    Writer items;
    uint16_t count = 0;
    Writer rootOrder;
    for (std::size_t g = 0; g < account.groups.size(); ++g) {
        rootOrder.u16(static_cast<uint16_t>(g + 1));
    }
    // The root group, then each group with its buddies' item ids in order, then the buddies.
    items.string16("")
        .u16(0)
        .u16(0)
        .u16(0x0001)
        .u16(static_cast<uint16_t>(4 + rootOrder.bytes.size()))
        .tlv(0x00C8, rootOrder.bytes);
    ++count;
    uint16_t itemID = 1;
    for (std::size_t g = 0; g < account.groups.size(); ++g) {
        const Group& group = account.groups[g];
        const auto groupID = static_cast<uint16_t>(g + 1);
        Writer order;
        for (std::size_t b = 0; b < group.buddies.size(); ++b) {
            // Ids are worked out ahead of the loop below that hands them out, so both must walk
            // the buddies in the same order.
            order.u16(static_cast<uint16_t>(itemID + b));
        }
        items.string16(group.name)
            .u16(groupID)
            .u16(0)
            .u16(0x0001)
            .u16(static_cast<uint16_t>(4 + order.bytes.size()))
            .tlv(0x00C8, order.bytes);
        ++count;
        for (const std::string& buddy : group.buddies) {
            items.string16(buddy).u16(groupID).u16(itemID++).u16(0x0000).u16(0);
            ++count;
        }
    }
    return Writer().u8(0).u16(count).raw(items.bytes).u32(nowSeconds()).bytes;
}

void LoopbackOSCARServer::bos(Peer& peer, const Flap& frame) {
    switch (frame.channel) {
    case 1: {
        Reader reader{frame.payload};
        // Steps over the four-byte number that opens the greeting; a shorter payload throws
        // ShortFrame and readFrames() cuts the connection.
        reader.u32();
        auto list = reader.tlvs();
        if (const auto owner = bartCookies_.find(list[tlvCookie]); owner != bartCookies_.end()) {
            // A link to the buddy-icon service, on the member's behalf.
            peer.role = bartRole;
            // The key goes in challenge, not member: with member empty, peerOf() never takes this
            // link for the member's main connection, and its closing doesn't sign the member off.
            peer.challenge = owner->second;
            bartCookies_.erase(owner);
            sendSnac(peer, 0x01, 0x03, 0, Writer().u16(0x0001).u16(0x0010).bytes);
            return;
        }
        const auto member = cookies_.find(list[tlvCookie]);
        // A cookie is erased when used, so an unknown, missing or repeated one ends here.
        if (member == cookies_.end()) {
            peer.socket->abort();
            return;
        }
        // claim() reads the key from the map entry, so the entry is erased after it.
        claim(peer, member->second);
        cookies_.erase(member);
        Writer families;
        for (uint16_t family : {0x0001, 0x0002, 0x0003, 0x0004, 0x0009, 0x0013}) {
            families.u16(family);
        }
        sendSnac(peer, 0x01, 0x03, 0, families.bytes);
        return;
    }
    case 2:
        if (const auto snac = parseSnac(frame.payload)) {
            bosSnac(peer, *snac);
        }
        return;
    case 4:
        peer.socket->disconnectFromHost();
        return;
    default:
        return;
    }
}

// Answers one request, chosen by family and subtype. Direct replies carry the request's id so the
// client can match them, and a pair not listed is dropped without a word. A body too short for its
// fields throws ShortFrame, which cuts the connection in readFrames().
void LoopbackOSCARServer::bosSnac(Peer& peer, const Snac& snac) {
    Account& me = accounts_.at(peer.member);
    const auto family = snac.family;
    const auto subtype = snac.subtype;
    if (family == 0x01 && subtype == 0x17) {
        sendSnac(peer, 0x01, 0x18, snac.request, snac.body);
    } else if (family == 0x01 && subtype == 0x06) {
        // One rate class (id, window, levels, last time, state) and its group.
        Writer rates;
        rates.u16(1).u16(1).u32(80).u32(2500).u32(2000).u32(1500).u32(800).u32(3000).u32(6000).u32(0).u8(0);
        rates.u16(1).u16(1).u16(0x0004).u16(0x0006);
        sendSnac(peer, 0x01, 0x07, snac.request, rates.bytes);
    } else if (family == 0x01 && subtype == 0x0E) {
        sendSnac(peer, 0x01, 0x0F, snac.request, userInfo(me));
    } else if (family == 0x01 && subtype == 0x02) {
        // The member counts as online from this request on, not from the cookie, so what it sets
        // before isn't announced until cameOnline().
        cameOnline(peer);
    } else if (family == 0x01 && subtype == 0x1E) {
        setStatus(peer, snac);
    } else if (family == 0x13 && subtype == 0x02) {
        sendSnac(peer, 0x13, 0x03, snac.request, Writer().tlv(0x04, Writer().u16(1000).bytes).bytes);
    } else if (family == 0x13 && subtype == 0x04) {
        sendSnac(peer, 0x13, 0x06, snac.request, feedbag(me));
    } else if (family == 0x13 && (subtype == 0x08 || subtype == 0x09 || subtype == 0x0A)) {
        // Every item of an edit is accepted.
        Reader reader{snac.body};
        Writer status;
        std::optional<QByteArray> icon;
        // An item is a name, four bytes of ids, a class and its attributes. Each adds a zero
        // status, so an edit of three items gets six bytes back. The account's groups aren't
        // changed by it.
        while (reader.remaining() > 0) {
            reader.string16();
            reader.take(4);
            const uint16_t itemClass = reader.u16();
            const QByteArray attributes = reader.take(reader.u16());
            if (itemClass == 0x0014) {
                Reader attributeReader{attributes};
                auto list = attributeReader.tlvs();
                if (list[0x00D5].size() >= 2) {
                    icon = list[0x00D5].mid(2);
                }
            }
            status.u16(0);
        }
        sendSnac(peer, 0x13, 0x0E, snac.request, status.bytes);
        // Done after the status, so the client sees its edit accepted before it is asked for an
        // upload.
        if (icon) {
            iconItem(peer, *icon);
        }
    } else if (family == 0x01 && subtype == 0x04) {
        Reader reader{snac.body};
        if (reader.u16() != 0x0010) {
            sendSnac(peer, 0x01, 0x01, snac.request, u16Bytes(0x0006));
            return;
        }
        QByteArray cookie(16, '\0');
        for (char& c : cookie) {
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        }
        // Kept apart from cookies_: the link comes to the same port, and bos() tells it from a
        // sign-on by which map holds the cookie.
        bartCookies_[cookie] = peer.member;
        sendSnac(peer, 0x01, 0x05, snac.request,
                 Writer()
                     .tlv(0x0D, u16Bytes(0x0010))
                     .tlv(tlvReconnectHere, "127.0.0.1:" + std::to_string(bosPort_))
                     .tlv(tlvCookie, cookie)
                     .bytes);
    } else if (family == 0x02 && subtype == 0x02) {
        sendSnac(peer, 0x02, 0x03, snac.request, Writer().tlv(0x01, u16Bytes(1024)).bytes);
    } else if (family == 0x03 && subtype == 0x02) {
        sendSnac(peer, 0x03, 0x03, snac.request, Writer().tlv(0x01, u16Bytes(1000)).bytes);
    } else if (family == 0x04 && subtype == 0x04) {
        sendSnac(peer, 0x04, 0x05, snac.request,
                 Writer().u16(2).u32(3).u16(512).u16(999).u16(999).u16(0).u16(1000).bytes);
    } else if (family == 0x09 && subtype == 0x02) {
        sendSnac(peer, 0x09, 0x03, snac.request,
                 Writer().tlv(0x01, u16Bytes(200)).tlv(0x02, u16Bytes(200)).bytes);
    } else if (family == 0x02 && subtype == 0x04) {
        Reader reader{snac.body};
        auto list = reader.tlvs();
        // A field left out keeps its old value, while one sent empty clears it: an empty away
        // message means the member is back.
        if (list.contains(0x02)) {
            me.profile = list[0x02].toStdString();
        }
        if (list.contains(0x04)) {
            const std::string away = list[0x04].toStdString();
            if (away != me.awayMessage) {
                me.awayMessage = away;
                if (me.online) {
                    tellWatchers(peer.member);
                }
            }
        }
    } else if (family == 0x02 && subtype == 0x05) {
        Reader reader{snac.body};
        const uint16_t type = reader.u16();
        // Away messages the client fetches by itself are still answered; the member's Get Info isn't.
        if (silence_.info && (type & 0x0001) != 0) {
            return;
        }
        const auto wanted = accounts_.find(key(reader.string8()));
        if (wanted == accounts_.end() || !wanted->second.online) {
            sendSnac(peer, 0x02, 0x01, snac.request, u16Bytes(notLoggedOn));
            return;
        }
        Writer reply;
        reply.raw(userInfo(wanted->second));
        // The request type is a set of flags: the profile, the away message, or both.
        if ((type & 0x0001) != 0) {
            reply.tlv(0x01, std::string_view("text/x-aolrtf; charset=\"us-ascii\""))
                .tlv(0x02, wanted->second.profile);
        }
        if ((type & 0x0002) != 0) {
            reply.tlv(0x03, std::string_view("text/x-aolrtf; charset=\"us-ascii\""))
                .tlv(0x04, wanted->second.awayMessage);
        }
        sendSnac(peer, 0x02, 0x06, snac.request, reply.bytes);
    } else if (family == 0x04 && subtype == 0x06) {
        routeIM(peer, snac);
    } else if (family == 0x04 && subtype == 0x10) {
        deliverStored(peer);
    } else if (family == 0x04 && subtype == 0x14) {
        // cookie(8), channel, name, state: passed on with the sender's name in place of the receiver's.
        Reader reader{snac.body};
        const QByteArray cookie = reader.take(8);
        const uint16_t channel = reader.u16();
        const std::string to = key(reader.string8());
        const uint16_t state = reader.u16();
        if (Peer* other = peerOf(to)) {
            sendSnac(*other, 0x04, 0x14, 0,
                     Writer().raw(cookie).u16(channel).string8(me.name).u16(state).bytes);
        }
    }
}

void LoopbackOSCARServer::cameOnline(Peer& peer) {
    Account& me = accounts_.at(peer.member);
    // State is set before anyone is told, since userInfo() sends onlineSince. The member first
    // hears of its listed buddies who are online and visible, then its watchers hear of it;
    // tellWatchers() keeps quiet if the member is invisible.
    me.online = true;
    me.onlineSince = nowSeconds();
    for (const auto& [name, other] : accounts_) {
        if (name != peer.member && other.online && !other.invisible && lists(me, name)) {
            sendSnac(peer, 0x03, 0x0B, 0, userInfo(other));
        }
    }
    tellWatchers(peer.member);
    emit signedOn(QString::fromStdString(peer.member));
}

void LoopbackOSCARServer::iconItem(Peer& peer, const QByteArray& hash) {
    // A known hash is used at once. Otherwise nothing changes yet: bart() sets the account's hash
    // and tells the watchers when the upload arrives.
    if (icons_.contains(hash)) {
        accounts_.at(peer.member).iconHash = hash;
        tellWatchers(peer.member);
        return;
    }
    // Not known here: the member is asked to upload it.
    sendSnac(peer, 0x01, 0x21, 0,
             Writer().u16(0x0001).u8(0x41).u8(static_cast<uint8_t>(hash.size())).raw(hash).bytes);
}

void LoopbackOSCARServer::setStatus(Peer& peer, const Snac& snac) {
    Reader reader{snac.body};
    auto list = reader.tlvs();
    if (!list.contains(tlvStatus)) {
        return;
    }
    Reader status{list[tlvStatus]};
    // One bit of the status decides: 0x00000100 is invisible, 0 visible, and the other bits are
    // ignored.
    const bool invisible = (status.u32() & statusInvisible) != 0;
    Account& me = accounts_.at(peer.member);
    if (invisible == me.invisible) {
        return;
    }
    // Set before the calls below, as tellWatchers() returns at once for an account still marked
    // invisible.
    me.invisible = invisible;
    // Set before sign-on completes, it only keeps the arrival from being sent.
    if (!me.online) {
        return;
    }
    if (invisible) {
        // Watchers see a sign-off, yet online stays true and messages still reach the member.
        tellDeparture(me);
    } else {
        tellWatchers(peer.member);
    }
}

// Doesn't look at invisible, because setStatus() calls it with the flag already set; left() makes
// the check itself.
void LoopbackOSCARServer::tellDeparture(const Account& account) {
    for (const std::string& watcher : watchers(key(account.name))) {
        if (Peer* other = peerOf(watcher)) {
            sendSnac(*other, 0x03, 0x0C, 0, Writer().string8(account.name).u16(0).u16(0).bytes);
        }
    }
}

// Serves for an arrival, an away change, a new icon and the end of invisibility alike: the same
// SNAC with the account's present state.
void LoopbackOSCARServer::tellWatchers(const std::string& member) {
    const Account& account = accounts_.at(member);
    if (account.invisible) {
        return;
    }
    for (const std::string& watcher : watchers(member)) {
        if (Peer* other = peerOf(watcher)) {
            sendSnac(*other, 0x03, 0x0B, 0, userInfo(account));
        }
    }
}

void LoopbackOSCARServer::bart(Peer& peer, const Snac& snac) {
    Reader reader{snac.body};
    if (snac.family == 0x10 && snac.subtype == 0x02) {
        reader.u16();
        const QByteArray data = reader.take(reader.u16());
        // The key is computed from the data received, so a later iconItem() with this hash finds
        // the picture without an upload.
        const QByteArray hash = QCryptographicHash::hash(data, QCryptographicHash::Md5);
        icons_[hash] = data;
        sendSnac(peer, 0x10, 0x03, snac.request,
                 Writer().u8(0).u16(0x0001).u8(0x01).u8(static_cast<uint8_t>(hash.size())).raw(hash).bytes);
        // peer.challenge holds the member's key on this link; bos() put it there.
        if (const auto owner = accounts_.find(peer.challenge); owner != accounts_.end()) {
            owner->second.iconHash = hash;
            tellWatchers(peer.challenge);
        }
    } else if (snac.family == 0x10 && snac.subtype == 0x04) {
        const std::string name = reader.string8();
        reader.u8();
        reader.u16();
        reader.u8();
        const QByteArray hash = reader.take(reader.u8());
        const auto icon = icons_.find(hash);
        // An unknown hash gets an answer with no data, length 0, rather than an error.
        const QByteArray data = icon != icons_.end() ? icon->second : QByteArray();
        sendSnac(peer, 0x10, 0x05, snac.request,
                 Writer()
                     .string8(name)
                     .u16(0x0001)
                     .u8(0x01)
                     .u8(static_cast<uint8_t>(hash.size()))
                     .raw(hash)
                     .u16(static_cast<uint16_t>(data.size()))
                     .raw(data)
                     .bytes);
    }
}

// Runs when the member's last connection has closed. A member who never finished signing on isn't
// online and goes without notice. Watchers of an invisible one already see it as offline, so they
// aren't told. The away message and invisibility end with the session; profile and icon stay.
void LoopbackOSCARServer::left(const std::string& member) {
    const auto account = accounts_.find(member);
    if (account == accounts_.end() || !account->second.online) {
        return;
    }
    if (!account->second.invisible) {
        tellDeparture(account->second);
    }
    account->second.online = false;
    account->second.invisible = false;
    account->second.awayMessage.clear();
    emit signedOff(QString::fromStdString(member));
}

void LoopbackOSCARServer::routeIM(Peer& peer, const Snac& snac) {
    Reader reader{snac.body};
    const QByteArray cookie = reader.take(8);
    const uint16_t channel = reader.u16();
    const std::string to = reader.string8();
    auto list = reader.tlvs();
    const Account& me = accounts_.at(peer.member);
    const bool wantsAck = list.contains(0x03);
    const auto target = accounts_.find(key(to));
    Peer* receiver = target != accounts_.end() && target->second.online ? peerOf(key(to)) : nullptr;
    // Tested before receiver, which is null for an answering buddy too and would make it look
    // signed off.
    if (target != accounts_.end() && target->second.answers) {
        // Never an answer to an away message, so that two answering ends never talk in a loop.
        if (!list.contains(0x04)) {
            answerLater(target->second, me.name, list[0x02]);
        }
    } else if (receiver == nullptr) {
        // Storing needs both an account and TLV 0x06 in the message; otherwise the sender gets an
        // error.
        if (target == accounts_.end() || !list.contains(0x06)) {
            sendSnac(peer, 0x04, 0x01, snac.request, u16Bytes(notLoggedOn));
            return;
        }
        stored_[key(to)].push_back(Stored{me.name, list[0x02], nowSeconds()});
    } else {
        Writer out;
        out.raw(cookie).u16(channel).raw(userInfo(me)).tlv(0x02, list[0x02]);
        if (list.contains(0x04)) {
            out.tlv(0x04, QByteArray());
        }
        sendSnac(*receiver, 0x04, 0x07, 0, out.bytes);
    }
    if (wantsAck && !silence_.imAcks) {
        sendSnac(peer, 0x04, 0x0C, snac.request, Writer().raw(cookie).u16(channel).string8(to).bytes);
    }
}

void LoopbackOSCARServer::deliverStored(Peer& peer) {
    const auto waiting = stored_.find(peer.member);
    if (waiting != stored_.end()) {
        for (const Stored& message : waiting->second) {
            Account sender = accounts_.count(key(message.from)) ? accounts_.at(key(message.from))
                                                                : Account{.name = message.from};
            Writer out;
            // Eight zero bytes take the cookie's place, as routeIM() doesn't store one. TLV 0x16
            // carries the time the message was stored.
            out.u32(0)
                .u32(0)
                .u16(1)
                .raw(userInfo(sender))
                .tlv(0x02, message.data)
                .tlv(0x16, Writer().u32(message.sentAt).bytes);
            sendSnac(peer, 0x04, 0x07, 0, out.bytes);
        }
        // Erased after sending, so a second request gets just the closing reply below.
        stored_.erase(waiting);
    }
    // Sent even when nothing waited; it tells the client that the list is over.
    sendSnac(peer, 0x04, 0x17, 0, QByteArray());
}

} // namespace velmorin::aimtest
