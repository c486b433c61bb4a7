/*
 * Signs a member on to OSCAR in two connections and turns the server's frames into outputs. Bytes
 * go from received() through the FLAP decoder to handle(), which finds a SNAC's handler by family
 * and subtype. The first connection trades a password hash for an address and a cookie; the second
 * presents the cookie, agrees on versions and rate classes, may load the feedbag, and goes online
 * in finishSigningOn. phase_ ties these steps together and decides what a sign-on frame means. A
 * handler that meets unreadable bytes throws, and handle() ends the session.
 */
#include "oscar/session/oscar_session.hpp"

#include "crypto/hash/digest.hpp"
#include "oscar/oscar.hpp"
#include "oscar/text/oscar_text.hpp"

#include "oscar/wire/flap_channels.hpp"
#include <algorithm>

#include <charconv>

namespace velmorin {
namespace {

using namespace flap_channels;
constexpr uint16_t toolID = 0x0110, toolVersion = 0x164F;

// Replies the session needs no handling for and that are not worth a miss.
const std::set<uint32_t>& ignored() {
    // Consulted by unhandled(), after the handler table has found nothing, so a pair listed here
    // has no effect once it gains a handler.
    static const std::set<uint32_t> set{key(0x01, 0x13), key(0x01, 0x18), key(0x02, 0x03), key(0x03, 0x03),
                                        key(0x09, 0x03), key(0x13, 0x03), key(0x04, 0x05), key(0x04, 0x17),
                                        key(0x13, 0x11), key(0x13, 0x12)};
    return set;
}

// The version spoken of a family, with 0 for one this session has no version for: 0x13 gives 4,
// 0x17 gives 0. hostOnline still lists such a family in its reply, with the 0.
uint16_t serviceVersion(uint16_t foodGroup) {
    switch (foodGroup) {
    case 0x01:
    case 0x13:
        return 4;
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x09:
        return 1;
    default:
        return 0;
    }
}

// The families the client-online reply names.
bool namedWhenOnline(uint16_t group) {
    // These are exactly the families serviceVersion gives a nonzero version. Keep the two in step,
    // or client-online would name a family at version 0.
    return group == 0x01 || group == 0x02 || group == 0x03 || group == 0x04 || group == 0x09 || group == 0x13;
}

constexpr const char* tooManyFoodGroups = "more services than a reply can list";
constexpr const char* tooManyRateClasses = "more rate classes than a reply can list";

// Reads a port from the whole of the text, or gives nothing. The number is parsed into a wider
// type so that 65536 is refused by the range check instead of wrapping to 0, and the end check
// refuses trailing text such as "5190x".
std::optional<uint16_t> parsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

} // namespace

// The base is initialized first, so the screen name is read from the account before the account is
// moved from. The body draws through random_, the member, because the parameter has been moved
// from by then.
OSCARSession::OSCARSession(Account account, Client client, RandomSource random)
    : FLAPSession(account.screenName), account_(std::move(account)), client_(std::move(client)),
      random_(std::move(random)) {
    sequence_ = static_cast<uint16_t>(random_(0x8000));
}

// Sending ---------------------------------------------------------------------------------------------

uint32_t OSCARSession::nextRequestID() {
    // Ids run from 1 to 0x7FFFFFFF and then start again at 1, so 0 isn't used and the top bit
    // stays clear. start() doesn't reset the count, so numbering carries on across sign-ons.
    lastRequestID_ = lastRequestID_ >= 0x7FFFFFFF ? 1 : lastRequestID_ + 1;
    return lastRequestID_;
}

// Building the output already takes a request id and a frame sequence number. Outputs must
// therefore be sent in the order they were built; one built and then dropped leaves a gap in the
// sequence.
OSCAROutput OSCARSession::snac(uint16_t foodGroup, uint16_t subGroup, Bytes body) {
    const uint32_t request = nextRequestID();
    return OSCAROutput::Send{
        frame(channelData, SNAC(foodGroup, subGroup, 0, request, std::move(body)).encoded())};
}

OSCAROutput OSCARSession::snac(uint16_t foodGroup, uint16_t subGroup, const OSCARWriter& body) {
    return snac(foodGroup, subGroup, body.bytes);
}

// Lifecycle -------------------------------------------------------------------------------------------

Outputs OSCARSession::start() {
    // A call in the middle of a session does nothing; a new sign-on can begin from idle or after
    // the last one ended.
    if (phase_ != Phase::idle && phase_ != Phase::signedOff) {
        return {};
    }
    phase_ = Phase::authenticating;
    canRetry_ = false;
    // Everything from here down belongs to one sign-on. Bytes left from an earlier connection
    // would be read as the start of the new one, and old list entries would mix with the new list.
    // profile_ and invisible_ are left alone on purpose of use: finishSigningOn states them to the
    // server again.
    decoder_.clear();
    // The draw is below 0x8000, so a connection starts its numbering in the lower half of the
    // 16-bit range.
    sequence_ = static_cast<uint16_t>(random_(0x8000));
    buddies_.clear();
    groups_.clear();
    feedbag_.clear();
    listChanged_ = false;
    touched_.clear();
    pendingIMs_.clear();
    awayAsked_.clear();
    infoRequests_.clear();
    iconQueue_.clear();
    misses_.seen.clear();
    listFullReported_ = false;
    hasFeedbag_ = false;
    uploadNeeded_ = false;
    noBART_ = false;
    return {event(OSCAREvent::Progress{"Connecting\u2026"}),
            OSCAROutput::Connect{account_.host, account_.port}};
}

Outputs OSCARSession::received(std::span<const uint8_t> bytes) {
    if (phase_ == Phase::idle || phase_ == Phase::signedOff) {
        return {};
    }
    decoder_.append(bytes);
    Outputs out;
    while (true) {
        std::optional<FLAPFrame> next;
        try {
            next = decoder_.next();
        } catch (const OSCARWireError& error) {
            // The miss is made before fail() runs because it records the current phase: fail()
            // sets signedOff, which phaseText would call "sign-on" even for a session that was
            // online.
            append(out, miss(OSCARMiss::Kind::malformed, "flap"));
            append(out, fail(unreadableReason(error), true));
            return out;
        }
        if (!next) {
            break;
        }
        // The earlier phase is needed to spot the moment of the move. Testing for connectingBOS
        // alone would also stop the loop after a frame, such as a keep-alive, that the new server
        // sent before its sign-on frame.
        const Phase before = phase_;
        appendFrame(out, handle(*next));
        // A move to the BOS server leaves the authorizer's remaining bytes unread.
        if (phase_ == Phase::signedOff ||
            (before == Phase::authenticating && phase_ == Phase::connectingBOS)) {
            break;
        }
    }
    // The list the read's pushes changed, told once for all of them: a flood of pushes costs one
    // rebuild a read, not one a push.
    appendFrame(out, flushListChanges());
    return out;
}

// Two labels cover all the phases: whatever isn't online counts as sign-on.
std::string OSCARSession::phaseText() const {
    return phase_ == Phase::online ? "online" : "sign-on";
}

// Gives an event the first time this kind, command and phase come together in a sign-on, and
// nothing for a repeat or once the log is full. Without a phase of its own, the miss takes the
// current one.
Outputs OSCARSession::miss(OSCARMiss::Kind kind, std::string command, std::optional<std::string> phase) {
    return misses_.report(OSCARMiss{kind, std::move(command), phase ? std::move(*phase) : phaseText()});
}

Outputs OSCARSession::unhandled(const SNAC& snac) {
    if (ignored().contains(key(snac.foodGroup, snac.subGroup))) {
        return {};
    }
    return miss(OSCARMiss::Kind::unhandled, OSCARMiss::snac(snac.foodGroup, snac.subGroup));
}

Outputs OSCARSession::unreadable(const OSCARWireError& error) {
    return fail(unreadableReason(error), true);
}

// Frames and SNACs ------------------------------------------------------------------------------------

Outputs OSCARSession::handle(const FLAPFrame& flap) {
    switch (flap.channel) {
    case channelSignOn:
        return signOnFrame();
    case channelData: {
        std::optional<SNAC> parsed;
        try {
            parsed = SNAC::parse(flap.payload);
        } catch (const OSCARWireError& error) {
            // No family or subtype could be read, so the miss carries the general name "snac"; a
            // failure inside a handler is reported under its own pair instead.
            Outputs out = miss(OSCARMiss::Kind::malformed, "snac");
            append(out, unreadable(error));
            return out;
        }
        try {
            // Handlers can read a body without checking its length first: an OSCARWireError thrown
            // in one is caught here, reported as a malformed miss and ends the session.
            return handle(*parsed);
        } catch (const OSCARWireError& error) {
            // What the SNAC produced before it failed is dropped; the state it changed stays.
            Outputs out =
                miss(OSCARMiss::Kind::malformed, OSCARMiss::snac(parsed->foodGroup, parsed->subGroup));
            append(out, unreadable(error));
            return out;
        }
    }
    case channelSignOff:
        return signOffFrame(flap);
    case channelKeepAlive:
        return {};
    default:
        // An unknown channel is reported but the session goes on, unlike a frame whose content
        // can't be read.
        return miss(OSCARMiss::Kind::unhandled, OSCARMiss::flap(flap.channel));
    }
}

Outputs OSCARSession::handle(const SNAC& message) {
    using Handler = std::function<Outputs(OSCARSession&, const SNAC&)>;
    // Built on the first call and shared by every session, which is why an entry is passed the
    // session as an argument and captures nothing. The lambdas serve the short cases and those
    // where one method answers two subtypes, as icbmAnswer does with its flag.
    static const std::map<uint32_t, Handler> handlers{
        {key(0x01, OSCAR::OService::error), &OSCARSession::oserviceError},
        {key(0x01, OSCAR::OService::hostOnline), &OSCARSession::hostOnline},
        {key(0x01, OSCAR::OService::serviceResponse), &OSCARSession::serviceResponse},
        {key(0x01, OSCAR::OService::rateParamsReply), &OSCARSession::rateParamsReply},
        {key(0x01, OSCAR::OService::rateParamChange),
         [](OSCARSession&, const SNAC& s) -> Outputs {
             if (s.reader().u16() == 3) {
                 return {
                     event(OSCAREvent::Problem{"You're sending messages too fast. Slow down for a moment."})};
             }
             return {};
         }},
        {key(0x01, OSCAR::OService::userInfoUpdate),
         [](OSCARSession& session, const SNAC& s) -> Outputs {
             OSCARReader reader = s.reader();
             const OSCARUserInfo info = OSCARUserInfo::read(reader);
             // An update without a name keeps the spelling already held, so screenName() doesn't
             // turn blank.
             if (!info.screenName.empty()) {
                 session.screenName_ = info.screenName;
             }
             return {};
         }},
        {key(0x01, OSCAR::OService::evilNotification), &OSCARSession::warned},
        {key(0x01, OSCAR::OService::bartReply), &OSCARSession::bartReply},
        {key(0x02, OSCAR::Locate::error), &OSCARSession::locateError},
        {key(0x02, OSCAR::Locate::userInfoReply), &OSCARSession::userInfoReply},
        {key(0x03, OSCAR::Buddy::arrived), &OSCARSession::arrivals},
        {key(0x03, OSCAR::Buddy::departed), &OSCARSession::departures},
        {key(0x04, OSCAR::ICBM::error),
         [](OSCARSession& session, const SNAC& s) { return session.icbmAnswer(s, false); }},
        {key(0x04, OSCAR::ICBM::channelMsgToClient), &OSCARSession::incomingIM},
        {key(0x04, OSCAR::ICBM::hostAck),
         [](OSCARSession& session, const SNAC& s) { return session.icbmAnswer(s, true); }},
        {key(0x04, OSCAR::ICBM::clientEvent), &OSCARSession::incomingTyping},
        {key(0x13, OSCAR::Feedbag::reply), &OSCARSession::feedbagReply},
        {key(0x13, OSCAR::Feedbag::insertItem), &OSCARSession::feedbagPushed},
        {key(0x13, OSCAR::Feedbag::updateItem), &OSCARSession::feedbagPushed},
        {key(0x13, OSCAR::Feedbag::deleteItem), &OSCARSession::feedbagPushed},
        {key(0x13, OSCAR::Feedbag::status), &OSCARSession::feedbagStatus},
        {key(0x13, OSCAR::Feedbag::replyNotModified),
         [](OSCARSession& session, const SNAC&) { return session.feedbagArrived(); }},
        {key(0x17, OSCAR::BUCP::loginResponse), &OSCARSession::loginResponse},
        {key(0x17, OSCAR::BUCP::challengeResponse), &OSCARSession::challengeResponse},
    };
    const auto found = handlers.find(key(message.foodGroup, message.subGroup));
    if (found == handlers.end()) {
        return unhandled(message);
    }
    return std::invoke(found->second, *this, message);
}

Outputs OSCARSession::signOnFrame() {
    // Both servers open with the same kind of frame, so the phase tells which one is speaking. The
    // authorizer gets a plain sign-on frame and then the request for a challenge, sent with the
    // name the account was set up with.
    if (phase_ == Phase::authenticating) {
        Outputs out{OSCAROutput::Send{frame(channelSignOn, OSCARWriter().u32(1).bytes)}};
        out.push_back(snac(OSCAR::FoodGroup::bucp, OSCAR::BUCP::challengeRequest,
                           OSCARWriter().tlv(TLV::string(OSCAR::Login::screenName, account_.screenName))));
        return out;
    }
    if (phase_ == Phase::connectingBOS) {
        // finishSigningOn does its work in signingOn alone, so this change has to come before any
        // of the second server's SNACs are handled.
        phase_ = Phase::signingOn;
        Outputs out{event(OSCAREvent::Progress{"Signing on\u2026"})};
        // The cookie loginResponse stored stands in for the password on this second connection.
        out.push_back(OSCAROutput::Send{
            frame(channelSignOn, OSCARWriter().u32(1).tlv(TLV(OSCAR::OService::tlvCookie, cookie_)).bytes)});
        return out;
    }
    // A sign-on frame in any other phase gets no answer, so a repeated one doesn't send the cookie
    // twice.
    return {};
}

// Ends the session with the most exact reason the frame gives: a login error first, then a
// disconnect reason, then a general sentence.
Outputs OSCARSession::signOffFrame(const FLAPFrame& flap) {
    TLVs list;
    try {
        list = OSCARReader(flap.payload).tlvsToEnd();
    } catch (const OSCARWireError&) {
        // The session ends whatever the payload holds, so unreadable TLVs count as none and lead
        // to the general sentence, not to a malformed miss.
        list.clear();
    }
    if (tlvs::has(list, OSCAR::Login::errorSubcode)) {
        // The tag can be present with a value that doesn't read as a 16-bit number; code 0 is
        // looked up then.
        return fail(
            Sentence::words(OSCAR::loginError(tlvs::u16(list, OSCAR::Login::errorSubcode).value_or(0))),
            true);
    }
    if (tlvs::has(list, OSCAR::Login::disconnectReason)) {
        return fail(Sentence::words(
                        OSCAR::disconnectReason(tlvs::u16(list, OSCAR::Login::disconnectReason).value_or(0))),
                    true);
    }
    return fail("The server signed you off.", true);
}

Outputs OSCARSession::challengeResponse(const SNAC& message) {
    OSCARReader reader = message.reader();
    // The inner read takes the two-byte length first, and take() then reads that many bytes as the
    // challenge text. The reply below carries a hash made from this text and the password, not the
    // password itself.
    const std::string keyText = OSCARText::decode(reader.take(reader.u16()));
    const auto hash = passwordHash(account_.password, keyText);
    const TLVs login{
        TLV::string(OSCAR::Login::screenName, account_.screenName),
        TLV::string(OSCAR::Login::clientIdentity, client_.name),
        TLV(OSCAR::Login::passwordHash, Bytes(hash.begin(), hash.end())),
        TLV(OSCAR::Login::useNewHash, {}),
        TLV::u16(OSCAR::Login::clientID, 0x0109),
        TLV::u16(OSCAR::Login::majorVersion, client_.major),
        TLV::u16(OSCAR::Login::minorVersion, client_.minor),
        TLV::u16(OSCAR::Login::pointVersion, client_.point),
        TLV::u16(OSCAR::Login::buildNumber, client_.build),
        TLV::u32(OSCAR::Login::distributionNumber, 0),
        TLV::string(OSCAR::Login::language, "en"),
        TLV::string(OSCAR::Login::country, "us"),
        TLV::u8(OSCAR::Login::multiConnFlags, 0x01),
    };
    return {snac(OSCAR::FoodGroup::bucp, OSCAR::BUCP::loginRequest, OSCARWriter().tlvs(login))};
}

Outputs OSCARSession::loginResponse(const SNAC& message) {
    const TLVs list = message.reader().tlvsToEnd();
    // The error is looked for first, since a refusal would otherwise be reported as a missing
    // address.
    if (tlvs::has(list, OSCAR::Login::errorSubcode)) {
        return fail(
            Sentence::words(OSCAR::loginError(tlvs::u16(list, OSCAR::Login::errorSubcode).value_or(0))),
            true);
    }
    const auto address = tlvs::string(list, OSCAR::Login::reconnectHere);
    const auto cookie = tlvs::bytes(list, OSCAR::Login::authorizationCookie);
    if (!address || !cookie) {
        return fail("The server didn't say where to sign on.", true);
    }
    // Kept for signOnFrame, which presents it once the next connection opens.
    cookie_ = *cookie;
    if (const auto name = tlvs::string(list, OSCAR::Login::screenName); name && !name->empty()) {
        screenName_ = *name;
    }
    // An address that states no port uses the account's, the same one the authorizer was reached
    // on.
    auto [host, port] = split(*address, account_.port);
    // This phase makes received() leave its loop. The decoder and the sequence start afresh
    // because the next bytes, in both directions, belong to a new connection.
    phase_ = Phase::connectingBOS;
    decoder_.clear();
    sequence_ = static_cast<uint16_t>(random_(0x8000));
    return {OSCAROutput::Connect{std::move(host), port}};
}

Outputs OSCARSession::hostOnline(const SNAC& message) {
    OSCARReader reader = message.reader();
    hostFoodGroups_.clear();
    // Families are kept in the server's order with repeats left in; a single odd byte at the end
    // is ignored.
    while (reader.remaining() >= 2) {
        hostFoodGroups_.push_back(reader.u16());
    }
    // The versions reply takes four bytes for every family, the online one eight for every family it
    // names: a list that either reply cannot carry in one frame is no answer a server can mean.
    const auto named = std::count_if(hostFoodGroups_.begin(), hostFoodGroups_.end(), namedWhenOnline);
    // Because repeats are kept, the named count can go above the six families namedWhenOnline
    // knows. Both sizes are checked here, although client-online is built later in
    // finishSigningOn, so a bad list ends the sign-on before anything is sent for it. The throw is
    // turned into a malformed miss by handle().
    if (4 * hostFoodGroups_.size() > SNAC::maxBody || 8 * static_cast<std::size_t>(named) > SNAC::maxBody) {
        throw OSCARWireError(tooManyFoodGroups);
    }
    OSCARWriter versions;
    for (uint16_t group : hostFoodGroups_) {
        versions.u16(group).u16(serviceVersion(group));
    }
    Outputs out{snac(OSCAR::FoodGroup::oService, OSCAR::OService::clientVersions, versions)};
    // The answer to this query brings rateParamsReply, which carries the sign-on forward.
    out.push_back(snac(OSCAR::FoodGroup::oService, OSCAR::OService::rateParamsQuery, Bytes{}));
    return out;
}

Outputs OSCARSession::rateParamsReply(const SNAC& message) {
    const std::vector<uint16_t> ids = rateClassIDs(message.body);
    // Only a count the records could not back up names more classes than a reply can list.
    if (2 * ids.size() > SNAC::maxBody) {
        throw OSCARWireError(tooManyRateClasses);
    }
    OSCARWriter classes;
    for (uint16_t id : ids) {
        classes.u16(id);
    }
    Outputs out{snac(OSCAR::FoodGroup::oService, OSCAR::OService::rateParamsSubAdd, classes)};
    out.push_back(snac(OSCAR::FoodGroup::oService, OSCAR::OService::userInfoQuery, Bytes{}));
    // Decides how the sign-on ends. With a feedbag family the session asks for the stored list and
    // waits for the answer; without one there is nothing to wait for, and finishSigningOn runs at
    // the end of this method.
    hasFeedbag_ = std::find(hostFoodGroups_.begin(), hostFoodGroups_.end(), OSCAR::FoodGroup::feedbag) !=
                  hostFoodGroups_.end();
    if (hasFeedbag_) {
        out.push_back(snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::rightsQuery, Bytes{}));
        out.push_back(snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::query, Bytes{}));
    }
    out.push_back(snac(OSCAR::FoodGroup::locate, OSCAR::Locate::rightsQuery, Bytes{}));
    out.push_back(snac(OSCAR::FoodGroup::buddy, OSCAR::Buddy::rightsQuery, Bytes{}));
    out.push_back(snac(OSCAR::FoodGroup::icbm, OSCAR::ICBM::parameterQuery, Bytes{}));
    out.push_back(snac(OSCAR::FoodGroup::permitDeny, OSCAR::PermitDeny::rightsQuery, Bytes{}));
    if (!hasFeedbag_) {
        append(out, finishSigningOn());
    }
    return out;
}

Outputs OSCARSession::finishSigningOn() {
    // A server may repeat the rate reply that leads here. Past signingOn the call does nothing, so
    // the member isn't told of the same sign-on twice.
    if (phase_ != Phase::signingOn) {
        return {};
    }
    Outputs out{snac(OSCAR::FoodGroup::icbm, OSCAR::ICBM::addParameters,
                     OSCARWriter().u16(0).u32(0x0000000B).u16(0x1F40).u16(0x03E7).u16(0x03E7).u32(0))};
    // Away state and profile are joined in one list so that a single request sets both.
    TLVs info = awayInfo(true);
    if (profile_) {
        const TLVs profile = profileTLVs();
        info.insert(info.end(), profile.begin(), profile.end());
    }
    append(out, setInfoOutput(info));
    if (hasFeedbag_) {
        out.push_back(snac(OSCAR::FoodGroup::feedbag, OSCAR::Feedbag::use, Bytes{}));
    }
    append(out, iconItem());
    // Stated ahead of client-online, so the member doesn't first appear to others as visible.
    if (invisible_) {
        out.push_back(statusFields());
    }
    OSCARWriter online;
    for (uint16_t group : hostFoodGroups_) {
        if (namedWhenOnline(group)) {
            // Eight bytes a family, the size hostOnline checked for. Family 0x13 gives 0x0013,
            // 0x0004, 0x0110, 0x164F.
            online.u16(group).u16(serviceVersion(group)).u16(toolID).u16(toolVersion);
        }
    }
    out.push_back(snac(OSCAR::FoodGroup::oService, OSCAR::OService::clientOnline, online));
    out.push_back(snac(OSCAR::FoodGroup::icbm, OSCAR::ICBM::offlineRetrieve, Bytes{}));
    phase_ = Phase::online;
    for (const FeedbagItem& item : feedbag_) {
        if (item.classID == OSCAR::Feedbag::classBuddy) {
            // An entry already in the map is left as it is. Two items whose names normalize to the
            // same key make one buddy, under the first item's spelling.
            buddies_.try_emplace(OSCAR::normalize(item.name), OSCARBuddy{.name = item.name});
        }
    }
    // The sign-on is told before the list, and groups_ goes out whole, as in other list events.
    out.push_back(event(OSCAREvent::SignedOn{screenName_}));
    out.push_back(event(OSCAREvent::BuddyList{groups_}));
    return out;
}

// Static helpers --------------------------------------------------------------------------------------

std::array<uint8_t, 16> OSCARSession::passwordHash(std::string_view password, std::string_view key) {
    // The result is MD5 over the challenge key, the MD5 of the password and this text, in that
    // order. The server computes the same, so the text must match byte for byte. The inner digest
    // goes in as 16 raw bytes, not as hex: a 10-byte key makes 10 + 16 + 26 = 52 bytes to hash.
    static constexpr std::string_view brand = "AOL Instant Messenger (SM)";
    const auto inner = crypto::md5(crypto::asBytes(password));
    Bytes data(key.begin(), key.end());
    data.insert(data.end(), inner.begin(), inner.end());
    data.insert(data.end(), brand.begin(), brand.end());
    return crypto::md5(data);
}

std::pair<std::string, uint16_t> OSCARSession::split(std::string_view address, uint16_t defaultPort) {
    // Brackets set off a host that has colons of its own: "[a:b]:443" gives a:b and 443. With
    // nothing after the bracket, or a port that doesn't parse, the default port is used.
    if (address.starts_with('[') && address.find(']') != std::string_view::npos) {
        const auto close = address.find(']');
        const std::string_view after = address.substr(close + 1);
        uint16_t port = defaultPort;
        if (after.starts_with(':') && after.size() > 1) {
            port = parsePort(after.substr(1)).value_or(defaultPort);
        }
        return {std::string(address.substr(1, close - 1)), port};
    }
    const auto colon = address.find(':');
    // Exactly one colon separates a host from a port, as in "host:5190". Two or more without
    // brackets mean the colons are part of the host, so "a:b:c" is kept whole with the default
    // port.
    if (colon != std::string_view::npos && address.find(':', colon + 1) == std::string_view::npos) {
        if (const auto port = parsePort(address.substr(colon + 1))) {
            return {std::string(address.substr(0, colon)), *port};
        }
    }
    return {std::string(address), defaultPort};
}

// Finds the rate class ids in a body whose record size isn't stated, by trying each known size
// until one accounts for every byte. A body too short for the count gives no ids.
std::vector<uint16_t> OSCARSession::rateClassIDs(const Bytes& body) {
    if (body.size() < 2) {
        return {};
    }
    const uint16_t count = static_cast<uint16_t>((body[0] << 8) | body[1]);
    // The layout is a count, that many records, then that many groups of an id, a pair count and
    // four bytes a pair. One class with one pair takes 2 + 39 + 8 = 49 bytes at the first size and
    // 44 at the second. Reading 44 bytes at size 39 leaves 3 for the group, which fails, and 34 is
    // tried.
    for (std::ptrdiff_t size : {39, 34}) {
        try {
            OSCARReader reader(body);
            reader.u16();
            std::vector<uint16_t> ids;
            for (uint16_t i = 0; i < count; ++i) {
                // An id is the first two bytes of its record; taking the whole record steps over
                // the rest.
                ids.push_back(OSCARReader(reader.take(size)).u16());
            }
            for (uint16_t i = 0; i < count; ++i) {
                const uint16_t id = reader.u16();
                // A group naming an id no record had is a sign that the reading is out of step, so
                // this size is given up.
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                    throw OSCARWireError("unknown rate class");
                }
                reader.take(4 * std::ptrdiff_t{reader.u16()});
            }
            // Bytes left over rule a size out just as running short does.
            if (reader.isAtEnd()) {
                return ids;
            }
        } catch (const OSCARWireError&) {
            // Try the next record size.
        }
    }
    // Neither size fitted, so the ids are assumed to run from 1 up to the count: 5 gives 1 to 5,
    // and a count of 0 still gives 1.
    std::vector<uint16_t> ids;
    for (uint16_t id = 1; id <= std::max<uint16_t>(count, 1); ++id) {
        ids.push_back(id);
        // With a count of 0xFFFF the loop's own test can't fail, since the 16-bit id would wrap to
        // 0 and go round again.
        if (id == 0xFFFF) {
            break;
        }
    }
    return ids;
}

} // namespace velmorin
