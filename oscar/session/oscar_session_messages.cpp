// Instant messages, typing, away message, profile, invisibility, idle time, presence and Get Info.
#include "oscar/oscar.hpp"
#include "oscar/session/oscar_session.hpp"
#include "oscar/text/oscar_text.hpp"
#include "oscar/text/trim.hpp"

#include "protocol/records/warning_levels.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {
namespace {

// Turns the member's actions into ICBM, Locate and oService messages, and the server's messages
// into events. Setters store their value even when offline, except setTyping and setIdle, which
// then do nothing. Answers are matched by request ID: pendingIMs_ ties a sent message to
// icbmAnswer, and infoRequests_ ties fetchInfo to userInfoReply or locateError. Presence lives in
// buddies_, which arrived and departures update for listed names; awayAsked_ keeps arrived from
// asking for the same away message repeatedly. Incoming messages may also trigger autoRespond,
// which notes in autoResponded_ whom it answered.
constexpr const char* notSignedOn = "You're not signed on to AIM.";
constexpr const char* tooLong = "That message is too long to send. Try sending it in parts.";
bool fitsOneFrame(const Bytes& body) {
    return body.size() <= SNAC::maxBody;
}

// Names the charset by looking for a byte of 0x80 or above. The cast matters where char is signed,
// since such bytes would be negative there and the test would fail. Plain "brb" gives us-ascii,
// while an accented letter in UTF-8 gives utf-8.
std::string mimeText(std::string_view html) {
    const bool wide =
        std::any_of(html.begin(), html.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
    return std::string("text/aolrtf; charset=\"") + (wide ? "utf-8" : "us-ascii") + "\"";
}

using text_trim::nonBlank;

Time secondsSince1970(uint32_t seconds) {
    return Time(std::chrono::seconds(seconds));
}

// A text TLV whose charset the server names in a companion mime TLV.
std::string decodeMimeText(const TLVs& list, uint16_t dataTag, uint16_t mimeTag) {
    const Bytes data = tlvs::bytes(list, dataTag).value_or(Bytes{});
    const auto mime = tlvs::string(list, mimeTag);
    // The charset name is matched without regard to case, and a missing mime TLV falls back to the
    // default decoding. Missing data decodes as empty text.
    const bool utf16 = mime && unicode::lowercased(*mime).find("unicode") != std::string::npos;
    return OSCARText::plain(utf16 ? OSCARText::decode(data, OSCAR::ICBM::charsetUnicode)
                                  : OSCARText::decode(data));
}

} // namespace

// Builds the body shared by sendIMHTML and autoRespond; what sets the two kinds of message apart
// is the TLV list.
Bytes OSCARSession::im(uint64_t cookie, std::string_view to, const TLVs& list) const {
    return OSCARWriter().u64(cookie).u16(OSCAR::ICBM::channelIM).string8(to).tlvs(list).bytes;
}

SentIM OSCARSession::sendIM(std::string_view to, std::string_view text) {
    return sendIMHTML(to, OSCARText::html(text));
}

// Sends one message and returns its ID with the outputs. The ID is drawn before any check, so that
// a refused message also has one for its NotSent event to name.
SentIM OSCARSession::sendIMHTML(std::string_view to, std::string_view html) {
    const uint64_t id = drawMessageID(random_);
    if (phase_ != Phase::online) {
        return {id, {event(OSCAREvent::NotSent{id, notSignedOn})}};
    }
    const auto buddy = buddies_.find(OSCAR::normalize(to));
    // Storing is requested just for a listed buddy known to be offline. For a name that is not on
    // the list there is no presence to go by, so the flag stays off.
    const bool stored = buddy != buddies_.end() && !buddy->second.online;
    const Bytes fragments = OSCARText::messageFragments(html);
    TLVs list{TLV(OSCAR::ICBM::tlvAOLIMData, fragments), TLV(OSCAR::ICBM::tlvRequestHostAck, {})};
    if (stored) {
        list.emplace_back(OSCAR::ICBM::tlvStore, Bytes{});
    }
    const Bytes body = im(id, to, list);
    // A text the fragment or frame lengths cannot say is refused rather than cut into a corrupt frame.
    if (fragments.size() > 0xFFFF || !fitsOneFrame(body)) {
        return {id, {event(OSCAREvent::NotSent{id, tooLong})}};
    }
    Outputs out{snac(OSCAR::FoodGroup::icbm, OSCAR::ICBM::channelMsgToHost, body)};
    // lastRequestID_ must be read straight after snac() builds the message; another SNAC built in
    // between would file the pending message under the wrong request.
    pendingIMs_.put(lastRequestID_, PendingIM{id, stored});
    return {id, std::move(out)};
}

// Resolves a sent message as Sent or NotSent. Requests that are not in pendingIMs_, such as those
// of auto-responses, are ignored.
Outputs OSCARSession::icbmAnswer(const SNAC& message, bool accepted) {
    const PendingIM* pending = pendingIMs_.find(message.requestID);
    if (pending == nullptr) {
        return {};
    }
    // Copied first, because the pointer refers to the entry that is erased next.
    const PendingIM im = *pending;
    pendingIMs_.erase(message.requestID);
    if (accepted) {
        return {event(OSCAREvent::Sent{im.id, im.stored})};
    }
    OSCARReader reader = message.reader();
    // An error without a code reads as 0 instead of running past the end of the body.
    const uint16_t code = reader.remaining() >= 2 ? reader.u16() : 0;
    return {event(OSCAREvent::NotSent{im.id, Sentence::words(OSCAR::messageError(code))})};
}

// Reads the cookie, channel, sender and TLVs in wire order, reports the message and may answer it
// with the away message. Channels other than channelIM are reported as unhandled.
Outputs OSCARSession::incomingIM(const SNAC& message) {
    OSCARReader reader = message.reader();
    reader.take(8);
    const uint16_t channel = reader.u16();
    const OSCARUserInfo sender = OSCARUserInfo::read(reader);
    const TLVs list = reader.tlvsToEnd();
    if (channel != OSCAR::ICBM::channelIM) {
        return miss(OSCARMiss::Kind::unhandled,
                    OSCARMiss::snac(message.foodGroup, message.subGroup) + " ch" + std::to_string(channel));
    }
    const auto data = tlvs::bytes(list, OSCAR::ICBM::tlvAOLIMData);
    if (!data) {
        return {};
    }
    OSCARMessage received{
        .from = sender.screenName,
        .text = OSCARText::plain(OSCARText::messageText(*data)),
        .autoResponse = tlvs::has(list, OSCAR::ICBM::tlvAutoResponse),
    };
    if (const auto sent = tlvs::u32(list, OSCAR::ICBM::tlvSendTime)) {
        received.sentAt = secondsSince1970(*sent);
    }
    // Worked out before received is moved from. Auto-responses get no answer, or two away members
    // could keep answering each other; a message that carries a send time gets none either.
    const bool answer = !received.autoResponse && !received.sentAt;
    Outputs out{event(OSCAREvent::Message{std::move(received)})};
    if (answer) {
        append(out, autoRespond(sender.screenName));
    }
    return out;
}

// Sends the away message to somebody who wrote. autoResponseKey decides whether an answer is due,
// and must give a name only while awayMessage_ is set, as it is dereferenced below.
Outputs OSCARSession::autoRespond(const std::string& to) {
    const std::optional<std::string> name = autoResponseKey(to);
    if (!name) {
        return {};
    }
    // No host acknowledgement is requested and nothing goes into pendingIMs_, so this message
    // leads to AutoResponseSent and not to Sent.
    const Bytes body =
        im(drawMessageID(random_), to,
           {TLV(OSCAR::ICBM::tlvAOLIMData, OSCARText::messageFragments(OSCARText::html(*awayMessage_))),
            TLV(OSCAR::ICBM::tlvAutoResponse, {})});
    if (!fitsOneFrame(body)) {
        return {};
    }
    // Recorded after the size check, so an answer that was too long to send does not count as
    // given.
    autoResponded_.put(*name, now());
    Outputs out{snac(OSCAR::FoodGroup::icbm, OSCAR::ICBM::channelMsgToHost, body)};
    out.push_back(event(OSCAREvent::AutoResponseSent{to, *awayMessage_}));
    return out;
}

Outputs OSCARSession::setTyping(std::string_view to, OSCARTyping state) {
    if (phase_ != Phase::online) {
        return {};
    }
    return {
        snac(OSCAR::FoodGroup::icbm, OSCAR::ICBM::clientEvent,
             OSCARWriter().u64(0).u16(OSCAR::ICBM::channelIM).string8(to).u16(static_cast<uint16_t>(state)))};
}

// Skips the 8-byte cookie and the channel, then maps the code: 2 is typing, 1 is typed, and any
// other value, such as 0, is none.
Outputs OSCARSession::incomingTyping(const SNAC& message) {
    OSCARReader reader = message.reader();
    reader.take(8);
    reader.u16();
    const std::string from = reader.string8();
    const uint16_t code = reader.u16();
    const OSCARTyping state = code == 2   ? OSCARTyping::typing
                              : code == 1 ? OSCARTyping::typed
                                          : OSCARTyping::none;
    return {event(OSCAREvent::Typing{from, state})};
}

// Both text TLVs are present even without an away message, in which case the data is empty. The
// capabilities are joined into a single TLV, and setAway leaves them out.
TLVs OSCARSession::awayInfo(bool withCapabilities) const {
    const std::string html = awayMessage_ ? OSCARText::html(*awayMessage_) : std::string();
    TLVs list{TLV::string(OSCAR::Locate::tlvUnavailableMime, mimeText(html)),
              TLV::string(OSCAR::Locate::tlvUnavailableData, html)};
    if (withCapabilities) {
        Bytes all;
        for (const Bytes& capability : OSCAR::capabilities()) {
            all.insert(all.end(), capability.begin(), capability.end());
        }
        list.emplace_back(OSCAR::Locate::tlvCapabilities, std::move(all));
    }
    return list;
}

// Like awayInfo, sends the data TLV even when there is no profile, with an empty value.
TLVs OSCARSession::profileTLVs() const {
    const std::string html = profile_ ? OSCARText::html(*profile_) : std::string();
    return {TLV::string(OSCAR::Locate::tlvSigMime, mimeText(html)),
            TLV::string(OSCAR::Locate::tlvSigData, html), TLV(OSCAR::Locate::tlvSupportHostSig, {})};
}

Outputs OSCARSession::setInfoOutput(const TLVs& list) {
    const Bytes body = OSCARWriter().tlvs(list).bytes;
    // An away message or profile too long for one frame is left out rather than sent corrupt.
    if (!fitsOneFrame(body) ||
        std::any_of(list.begin(), list.end(), [](const TLV& t) { return t.value.size() > 0xFFFF; })) {
        return {event(OSCAREvent::Problem{"That text is too long to send to the server."})};
    }
    return {snac(OSCAR::FoodGroup::locate, OSCAR::Locate::setInfo, body)};
}

// Builds the status from invisible_, so callers must set that field first. Visible is sent as an
// explicit 0.
OSCAROutput OSCARSession::statusFields() {
    return snac(OSCAR::FoodGroup::oService, OSCAR::OService::setUserInfoFields,
                OSCARWriter().tlv(
                    TLV::u32(OSCAR::OService::tlvStatus, invisible_ ? OSCAR::OService::statusInvisible : 0)));
}

// Stores the text and tells the server if online. The comparison comes after nonBlank, so it is
// the cleaned value that is compared and kept.
Outputs OSCARSession::setAway(std::optional<std::string> text) {
    text = nonBlank(std::move(text));
    if (text == awayMessage_) {
        return {};
    }
    awayMessage_ = std::move(text);
    // With a new message, people who already got the old one may be answered again.
    autoResponded_.clear();
    if (phase_ != Phase::online) {
        return {};
    }
    return setInfoOutput(awayInfo(false));
}

// Works as setAway does, but has no auto-response record to clear.
Outputs OSCARSession::setProfile(std::optional<std::string> text) {
    text = nonBlank(std::move(text));
    if (text == profile_) {
        return {};
    }
    profile_ = std::move(text);
    if (phase_ != Phase::online) {
        return {};
    }
    return setInfoOutput(profileTLVs());
}

Outputs OSCARSession::setInvisible(bool invisible) {
    if (invisible == invisible_) {
        return {};
    }
    invisible_ = invisible;
    if (phase_ != Phase::online) {
        return {};
    }
    return {statusFields()};
}

// Reports how long the member has been idle; no start time means 0 seconds, that is, not idle. A
// start ten minutes ago is sent as 600. Nothing is stored, so a call made offline has no later
// effect.
Outputs OSCARSession::setIdle(std::optional<Time> since) {
    if (phase_ != Phase::online) {
        return {};
    }
    int64_t seconds = 0;
    if (since) {
        seconds = std::chrono::duration_cast<std::chrono::seconds>(now() - *since).count();
    }
    // Idle starts further back than 32 bits can say are reported as the longest idle time.
    const auto value = static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, 0xFFFFFFFF));
    return {snac(OSCAR::FoodGroup::oService, OSCAR::OService::idleNotification, OSCARWriter().u32(value))};
}

// One message can hold several user records, so they are read until the body ends.
Outputs OSCARSession::arrivals(const SNAC& message) {
    OSCARReader reader = message.reader();
    Outputs out;
    while (!reader.isAtEnd()) {
        append(out, arrived(OSCARUserInfo::read(reader)));
    }
    return out;
}

// Merges one presence record into a copy of the stored buddy, writes it back and reports it. An
// away message is requested at most once for each stretch of being away.
Outputs OSCARSession::arrived(const OSCARUserInfo& info) {
    const std::string name = OSCAR::normalize(info.screenName);
    const auto found = buddies_.find(name);
    // Only the list's names have a presence: one for a name the member never listed would grow the
    // buddies, and ask for an away message, without end.
    if (found == buddies_.end()) {
        return {};
    }
    OSCARBuddy buddy = found->second;
    const bool wasAway = buddy.away;
    buddy.name = info.screenName;
    buddy.online = true;
    buddy.away = info.isAway();
    buddy.mobile = info.isMobile();
    // The level comes in tenths of a percent, so 250 becomes 25.
    buddy.warning = WarningLevels::percent(info.warningLevel / 10);
    // A record without a sign-on time keeps the one already known.
    if (const auto since = info.signOnTime()) {
        buddy.onlineSince = since;
    }
    buddy.iconHash = info.iconHash();
    if (const auto minutes = info.idleMinutes()) {
        const Time estimate = now() - std::chrono::minutes(*minutes);
        // The server counts idle time in whole minutes, so the estimated start shifts between
        // updates. With a start of 12:00:00, an update at 12:10:50 saying 10 minutes gives
        // 12:00:50; the 50 seconds are within the 90 allowed, and the old start stays.
        if (!buddy.idleSince || std::chrono::abs(*buddy.idleSince - estimate) > std::chrono::seconds(90)) {
            buddy.idleSince = estimate;
        }
    } else {
        buddy.idleSince.reset();
    }
    // Coming back ends the away stretch: the old text goes, and the cleared mark lets the next
    // absence ask again.
    if (!buddy.away) {
        buddy.awayMessage.reset();
        awayAsked_.erase(name);
    }
    buddies_[name] = buddy;
    Outputs out{event(OSCAREvent::Buddy{buddy})};
    // Asks when the buddy has just gone away, or is away and has not been asked about yet. The
    // mark is set before the query, so further updates during the same absence do not repeat it.
    if (buddy.away && (!wasAway || !awayAsked_.contains(name))) {
        awayAsked_.insert(name);
        append(out, fetchAwayMessage(info.screenName));
    }
    return out;
}

// Marks listed buddies as signed off. The record is read before the name is looked up, so skipping
// an unlisted name still moves on to the next record.
Outputs OSCARSession::departures(const SNAC& message) {
    OSCARReader reader = message.reader();
    Outputs out;
    while (!reader.isAtEnd()) {
        const OSCARUserInfo info = OSCARUserInfo::read(reader);
        const std::string name = OSCAR::normalize(info.screenName);
        const auto found = buddies_.find(name);
        if (found == buddies_.end()) {
            continue;
        }
        // Starting from a fresh buddy resets presence, idle time and away text in one go; just the
        // name and icon hash carry over.
        OSCARBuddy buddy{.name = found->second.name, .iconHash = found->second.iconHash};
        found->second = buddy;
        awayAsked_.erase(name);
        out.push_back(event(OSCAREvent::Buddy{buddy}));
    }
    return out;
}

// The request is not put into infoRequests_, so its reply updates the buddy without producing an
// Info event.
Outputs OSCARSession::fetchAwayMessage(std::string_view name) {
    if (phase_ != Phase::online) {
        return {};
    }
    return {snac(OSCAR::FoodGroup::locate, OSCAR::Locate::userInfoQuery,
                 OSCARWriter().u16(OSCAR::Locate::typeUnavailable).string8(name))};
}

// Asks for profile and away message together. Unlike fetchAwayMessage it reports being offline,
// because somebody is waiting for the answer.
Outputs OSCARSession::fetchInfo(std::string_view name) {
    if (phase_ != Phase::online) {
        return {event(OSCAREvent::InfoUnavailable{std::string(name), notSignedOn})};
    }
    Outputs out{
        snac(OSCAR::FoodGroup::locate, OSCAR::Locate::userInfoQuery,
             OSCARWriter().u16(OSCAR::Locate::typeSig | OSCAR::Locate::typeUnavailable).string8(name))};
    // Must directly follow snac(), which sets the request ID that userInfoReply and locateError
    // look up.
    infoRequests_.put(lastRequestID_, std::string(name));
    return out;
}

// Serves both queries: any reply may refresh a listed buddy's away text, and one that matches
// infoRequests_ also yields an Info event.
Outputs OSCARSession::userInfoReply(const SNAC& message) {
    OSCARReader reader = message.reader();
    const OSCARUserInfo info = OSCARUserInfo::read(reader);
    const TLVs list = reader.tlvsToEnd();
    std::optional<std::string> awayText;
    if (tlvs::has(list, OSCAR::Locate::tlvUnavailableData)) {
        awayText = decodeMimeText(list, OSCAR::Locate::tlvUnavailableData, OSCAR::Locate::tlvUnavailableMime);
    }
    Outputs out;
    const auto buddy = buddies_.find(OSCAR::normalize(info.screenName));
    // The text is taken over if the reply agrees with the stored away state; otherwise the
    // presence from arrived and departures stands.
    if (buddy != buddies_.end() && info.isAway() == buddy->second.away) {
        buddy->second.awayMessage = awayText;
        out.push_back(event(OSCAREvent::Buddy{buddy->second}));
    }
    const std::string* request = infoRequests_.find(message.requestID);
    if (request == nullptr) {
        return out;
    }
    // Copied before the erase, which would leave the pointer dangling.
    const std::string asked = *request;
    infoRequests_.erase(message.requestID);
    // The answer is to the request: a reply naming somebody else still answers the name asked.
    const bool sameName = OSCAR::normalize(info.screenName) == OSCAR::normalize(asked);
    // The server's spelling of the name is preferred when it is the same name; an empty or
    // different one falls back to the name asked.
    OSCARInfo answer{.name = sameName && !info.screenName.empty() ? info.screenName : asked};
    if (tlvs::has(list, OSCAR::Locate::tlvSigData)) {
        answer.profile = nonBlank(decodeMimeText(list, OSCAR::Locate::tlvSigData, OSCAR::Locate::tlvSigMime));
    }
    answer.away = info.isAway();
    // Away text in a reply that says the user is not away is left out of the answer.
    answer.awayMessage = answer.away ? awayText : std::nullopt;
    answer.onlineSince = info.signOnTime();
    if (const auto minutes = info.idleMinutes()) {
        answer.idleSince = now() - std::chrono::minutes(*minutes);
    }
    answer.mobile = info.isMobile();
    answer.warning = WarningLevels::percent(info.warningLevel / 10);
    out.push_back(event(OSCAREvent::Info{std::move(answer)}));
    return out;
}

// Reports a failed fetchInfo. Errors for other Locate requests, such as those from
// fetchAwayMessage, find no entry and are dropped.
Outputs OSCARSession::locateError(const SNAC& message) {
    const std::string* request = infoRequests_.find(message.requestID);
    if (request == nullptr) {
        return {};
    }
    const std::string name = *request;
    infoRequests_.erase(message.requestID);
    OSCARReader reader = message.reader();
    const uint16_t code = reader.remaining() >= 2 ? reader.u16() : 0;
    // Code 4 gets a sentence with the name in it; other codes, including the 0 used for a body
    // without one, go through messageError.
    return {event(OSCAREvent::InfoUnavailable{name, code == 4 ? Sentence::of("%1 isn't signed on.", {name})
                                                              : Sentence::words(OSCAR::messageError(code))})};
}

// The new level arrives in tenths of a percent: 100 is passed on as 10, and 105 also gives 10, as
// the division drops the remainder.
Outputs OSCARSession::warned(const SNAC& message) {
    const uint16_t level = message.reader().u16();
    return warnedTo(level / 10);
}

} // namespace velmorin
