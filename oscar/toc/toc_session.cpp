/*
 * Runs the client side of a TOC session over FLAP frames, with each step returning the sends and
 * events that result from it. start() asks for a connection, connected() sends the greeting, the
 * server's sign-on frame brings the login command, and the CONFIG2 line that answers it puts the
 * session online. received() cuts the bytes into frames, and handleLine() picks a handler by the
 * word before the first colon. phase_ decides what many of the calls may do, and the records of
 * sent IMs and profile requests tie a later server error to what it refuses.
 */
#include "oscar/toc/toc_session.hpp"

#include "oscar/oscar.hpp"
#include "oscar/text/oscar_text.hpp"
#include "oscar/text/trim.hpp"
#include "oscar/toc/toc_text.hpp"
#include "oscar/wire/flap_channels.hpp"

#include "protocol/unicode/unicode.hpp"

#include "build_info.hpp"
#include "protocol/records/warning_levels.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include <set>

namespace velmorin {
namespace {

using toc_text::quoted;

using namespace flap_channels;
constexpr const char* tocNotSignedOn = "You're not signed on to AIM.";
constexpr const char* tocTooLong = "That's too long for TOC. Try sending it in parts.";
constexpr const char* badName = "That screen name can't be used on TOC.";

using text_trim::nonBlank;

// "^(flap 0x[0-9A-F]{2}|[A-Z0-9_]{1,32})$"
bool isReportable(std::string_view word) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    if (word.size() == 9 && word.starts_with("flap 0x") && hex(word[7]) && hex(word[8])) {
        return true;
    }
    return !word.empty() && word.size() <= 32 && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

} // namespace

TOCSession::TOCSession(OSCARSession::Account account, OSCARSession::Client client, RandomSource random)
    : FLAPSession(account.screenName), account_(std::move(account)), client_(std::move(client)),
      random_(std::move(random)) {}

std::string TOCSession::authorizerHost(std::string_view setting, std::string_view connectHost) {
    return std::string(setting.empty() ? connectHost : setting);
}

// Static texts ----------------------------------------------------------------------------------------

std::string TOCSession::escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::string_view("\\$\"(){}[]").find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string TOCSession::roast(std::string_view password) {
    static constexpr std::string_view key = "Tic/Toc";
    std::string out = "0x";
    for (std::size_t i = 0; i < password.size(); ++i) {
        // The key repeats after its seven characters. "ab" gives 61 xor 54 = 35 and 62 xor 69 =
        // 0b, so the result is "0x350b"; the fixed two digits keep the leading zero.
        out += fmt::format("{:02x}",
                           static_cast<uint8_t>(password[i]) ^ static_cast<uint8_t>(key[i % key.size()]));
    }
    return out;
}

// Multiplies the first bytes of the normalized name and the password: 'a' (97) and 'b' (98) give
// 7696 * 97 * 98 = 73158176. Either one empty makes it 0, and the largest product, with both bytes
// 255, is about 500 million.
int64_t TOCSession::loginCode(std::string_view screenName, std::string_view password) {
    const std::string name = OSCAR::normalize(screenName);
    const int64_t first = name.empty() ? 0 : static_cast<uint8_t>(name[0]);
    const int64_t second = password.empty() ? 0 : static_cast<uint8_t>(password[0]);
    return 7696 * first * second;
}

// The code and its argument are the server's: each stands in the sentence as an outside piece.
Sentence TOCSession::error(std::string_view code, std::string_view argument) {
    if (code == "980")
        return "That screen name or password isn't right.";
    if (code == "981")
        return "The server isn't letting anyone sign on right now. Try again later.";
    if (code == "982")
        return "That account has been warned too much to sign on right now.";
    if (code == "983")
        return "You've connected too often. Wait ten minutes and try again.";
    if (code == "989") {
        if (argument == "7")
            return "That screen name or password isn't right.";
        if (argument == "17")
            return "That account is suspended.";
        if (argument == "0")
            return "You signed on too soon after signing off. Wait a moment and try again.";
        return Sentence::of("The server wouldn't let you sign on (error 989:%1).", {argument});
    }
    if (code == "901")
        return Sentence::of("%1 isn't signed on.", {argument});
    if (code == "903" || code == "960")
        return "You're sending messages too fast. Slow down for a moment.";
    if (code == "961")
        return Sentence::of("You missed an IM from %1 because it was too big.", {argument});
    if (code == "962")
        return Sentence::of("You missed an IM from %1 because it was sent too fast.", {argument});
    if (code == "911" || code == "912" || code == "913" || code == "914") {
        return Sentence::of("The server couldn't do that (error %1).", {code});
    }
    if (argument.empty()) {
        return Sentence::of("The server said error %1.", {code});
    }
    // What follows the code is the server's own words.
    return Sentence::of("The server said error %1 (", {code}) + Sentence::said(argument) + ").";
}

// Sending ---------------------------------------------------------------------------------------------

std::optional<OSCAROutput> TOCSession::command(std::string_view text) {
    // The one added is the closing NUL, so a text of exactly maxCommand bytes is already too long.
    // Callers must deal with the empty result: sendIM() reports it, while setTyping() sends
    // nothing.
    if (text.size() + 1 > maxCommand) {
        return std::nullopt;
    }
    Bytes payload(text.begin(), text.end());
    payload.push_back(0);
    return OSCAROutput::Send{frame(channelData, std::move(payload))};
}

OSCAROutput TOCSession::editCommand(std::string_view text) {
    auto sent = command(text);
    if (!sent) {
        throw std::length_error("a TOC buddy-list command longer than one frame");
    }
    return std::move(*sent);
}

// Lifecycle -------------------------------------------------------------------------------------------

Outputs TOCSession::start() {
    // A call during a running session is ignored. State of the last connection is reset below; the
    // away message and profile stay, and config() sends them again once signed on.
    if (phase_ != Phase::idle && phase_ != Phase::signedOff) {
        return {};
    }
    phase_ = Phase::connecting;
    buddies_.clear();
    groups_.clear();
    canRetry_ = false;
    // Bytes of a half-received frame must not run into the new connection's first one.
    decoder_.clear();
    sequence_ = 0;
    infoAsked_.clear();
    imsSent_.clear();
    pages_.clear();
    misses_.seen.clear();
    listFullReported_ = false;
    return {event(OSCAREvent::Progress{"Connecting\u2026"}),
            OSCAROutput::Connect{account_.host, account_.port}};
}

Outputs TOCSession::connected() {
    if (phase_ != Phase::connecting) {
        return {};
    }
    static constexpr std::string_view greeting = "FLAPON\r\n\r\n";
    // The greeting goes out as bare bytes, not through frame(). The phase stays at connecting,
    // which signOnFrame() requires.
    return {OSCAROutput::Send{Bytes(greeting.begin(), greeting.end())}};
}

Outputs TOCSession::received(std::span<const uint8_t> bytes) {
    if (phase_ == Phase::idle || phase_ == Phase::signedOff) {
        return {};
    }
    decoder_.append(bytes);
    Outputs out;
    // One read can hold several frames or part of one. The phase is tested before each, so bytes
    // after a frame that ended the session aren't acted on.
    while (phase_ != Phase::signedOff) {
        std::optional<FLAPFrame> next;
        try {
            next = decoder_.next();
        } catch (const OSCARWireError& failure) {
            append(out, miss(OSCARMiss::Kind::malformed, "flap"));
            append(out, fail(unreadableReason(failure), true));
            return out;
        }
        if (!next) {
            break;
        }
        appendFrame(out, handle(*next));
    }
    return out;
}

// Only words of the shape isReportable() accepts are named; others become "<other>", which keeps
// free text from the server out of the report. A phase other than online counts as sign-on.
Outputs TOCSession::miss(OSCARMiss::Kind kind, std::string_view word) {
    return misses_.report(OSCARMiss{kind, isReportable(word) ? std::string(word) : "<other>",
                                    phase_ == Phase::online ? "online" : "sign-on"});
}

Outputs TOCSession::closeLinks() {
    Outputs out;
    for (const auto& [id, page] : pages_) {
        out.emplace_back(OSCAROutput::CloseLink{id});
    }
    pages_.clear();
    return out;
}

// Frames and lines ------------------------------------------------------------------------------------

Outputs TOCSession::handle(const FLAPFrame& flap) {
    switch (flap.channel) {
    case channelSignOn:
        return signOnFrame();
    case channelData: {
        // Strips the NULs that end the line, however many there are. A payload of NULs alone
        // becomes an empty line, which handleLine() reports as an unhandled word.
        std::size_t end = flap.payload.size();
        while (end > 0 && flap.payload[end - 1] == 0) {
            --end;
        }
        return handleLine(OSCARText::decode(std::span(flap.payload).first(end)));
    }
    case channelSignOff:
        return fail("The server signed you off.", true);
    case channelKeepAlive:
        return {};
    default:
        return miss(OSCARMiss::Kind::unhandled, OSCARMiss::flap(flap.channel));
    }
}

Outputs TOCSession::signOnFrame() {
    // A later sign-on frame is ignored, so the login goes out once per connection.
    if (phase_ != Phase::connecting) {
        return {};
    }
    const std::string name = OSCAR::normalize(account_.screenName);
    // The name stands bare in the login command: one that would shift its arguments is refused.
    if (!toc_text::isBareSafe(name)) {
        return fail(badName, true);
    }
    Outputs out{event(OSCAREvent::Progress{"Signing on\u2026"})};
    out.push_back(OSCAROutput::Send{frame(channelSignOn, OSCARWriter().u32(1).u16(1).string16(name).bytes)});
    const std::string login =
        fmt::format("toc2_login {} 5190 {} {} english {} 160 US \"\" \"\" 3 0 30303 -kentucky -utf8 {}",
                    authorizerHost(build_info::tocAuthorizerHost, account_.host), name,
                    roast(account_.password), quoted(unicode::graphemePrefix("TIC:" + client_.name, 50)),
                    loginCode(account_.screenName, account_.password));
    if (auto sent = command(login)) {
        out.push_back(std::move(*sent));
    }
    phase_ = Phase::signingOn;
    return out;
}

Outputs TOCSession::handleLine(std::string_view line) {
    // Only the first colon splits the line; later ones stay in rest. Without a colon the whole
    // line is the word and rest is empty.
    const auto colon = line.find(':');
    const std::string_view word = line.substr(0, colon);
    const std::string_view rest =
        colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    if (word == "NICK") {
        if (!rest.empty()) {
            screenName_ = std::string(rest);
        }
        return {};
    }
    if (word == "CONFIG2")
        return config(rest);
    if (word == "UPDATE_BUDDY2" || word == "UPDATE_BUDDY")
        return presence(word, rest);
    // The number is the count of fields the word must bring; the last of them is the message text.
    if (word == "IM_IN_ENC2")
        return instantMessage(word, rest, 9);
    if (word == "IM_IN2")
        return instantMessage(word, rest, 4);
    if (word == "IM_IN")
        return instantMessage(word, rest, 3);
    if (word == "CLIENT_EVENT2")
        return clientEvent(rest);
    if (word == "INSERTED2" || word == "DELETED2")
        return serverListChange(word, rest);
    if (word == "EVILED") {
        // Empty fields are removed, so the level is the first field with text in it; a missing or
        // unreadable one counts as 0.
        std::vector<std::string> parts = toc_text::fields(rest);
        std::erase(parts, "");
        return warnedTo(parts.empty() ? 0 : toc_text::integer(parts[0]).value_or(0));
    }
    if (word == "ERROR")
        return serverError(rest);
    if (word == "GOTO_URL")
        return gotoURL(rest);
    if (word == "SIGN_ON" || word == "BUDDY_CAPS2" || word == "NEW_BUDDY_REPLY2")
        return {};
    return miss(OSCARMiss::Kind::unhandled, word);
}

Outputs TOCSession::config(std::string_view rest) {
    Outputs out = readConfig(rest);
    if (phase_ != Phase::signingOn) {
        append(out, buddyListEvent());
        return out;
    }
    for (std::string_view text : {"toc_init_done", "toc_set_caps 0946134E-4C7F-11D1-8222-444553540000"}) {
        if (auto sent = command(text)) {
            out.push_back(std::move(*sent));
        }
    }
    phase_ = Phase::online;
    // Away messages and profiles set before this point were only stored by setAway() and
    // setProfile(), so they are sent now. SignedOn goes ahead of the buddy list, so the session is
    // announced before its contents.
    if (awayMessage_) {
        append(out, awayCommand());
    }
    if (profile_) {
        append(out, profileCommand());
    }
    out.push_back(event(OSCAREvent::SignedOn{screenName_}));
    append(out, buddyListEvent());
    return out;
}

// Reads one entry per line: "g:Friends" opens a group and "b:ann:x" adds "ann" to the latest
// group, leaving out what follows the second colon. Buddies before the first group, buddies
// without a name and other lines are skipped and don't count toward the cap; groups do count.
Outputs TOCSession::readConfig(std::string_view text) {
    std::vector<OSCARGroup> groups;
    std::set<std::string> listed;
    std::size_t entries = 0;
    Outputs out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        const bool group = line.starts_with("g:");
        std::string name;
        if (line.starts_with("b:") && !groups.empty()) {
            const std::string_view rest = line.substr(2);
            name = std::string(rest.substr(0, rest.find(':')));
        }
        if (!group && name.empty()) {
            continue;
        }
        // The first entries are the member's list; what comes past the cap is dropped.
        if (entries >= maxListEntries) {
            out = droppedPastCap();
            break;
        }
        ++entries;
        if (group) {
            groups.push_back(OSCARGroup{std::string(line.substr(2)), {}});
        } else {
            const std::string key = OSCAR::normalize(name);
            // try_emplace keeps an entry that exists, so a known presence survives a new list, and
            // a buddy in two groups has one entry.
            buddies_.try_emplace(key, OSCARBuddy{.name = name});
            listed.insert(key);
            groups.back().buddies.push_back(std::move(name));
        }
    }
    groups_ = std::move(groups);
    // Presences are kept for the names listed now: lists that differ each time leave none behind.
    std::erase_if(buddies_, [&](const auto& entry) { return !listed.contains(entry.first); });
    return out;
}

Outputs TOCSession::buddyListEvent() const {
    return {event(OSCAREvent::BuddyList{groups_})};
}

Outputs TOCSession::presence(std::string_view word, std::string_view rest) {
    const std::vector<std::string> f = toc_text::fields(rest, 7);
    // The first five fields are read below without a further check; the user class, the sixth, may
    // be missing.
    if (f.size() < 5) {
        return miss(OSCARMiss::Kind::malformed, word);
    }
    const std::string key = OSCAR::normalize(f[0]);
    const auto stored = buddies_.find(key);
    // Only the list's names have a presence: one for a name the member never listed would grow the
    // buddies without end.
    if (stored == buddies_.end()) {
        return {};
    }
    OSCARBuddy buddy = stored->second;
    const bool wasOnline = stored->second.online;
    buddy.name = f[0];
    buddy.online = f[1] == "T";
    if (!buddy.online) {
        buddy.away = false;
        buddy.mobile = false;
        buddy.warning = 0;
        buddy.onlineSince.reset();
        buddy.idleSince.reset();
        buddy.awayMessage.reset();
        if (!wasOnline) {
            stored->second = buddy;
            return {};
        }
    } else {
        const std::string userClass = f.size() > 5 ? f[5] : std::string();
        // The class is read by position, third character U for away and second C for mobile; a
        // shorter one leaves the flag false.
        buddy.away = userClass.size() >= 3 && userClass[2] == 'U';
        buddy.mobile = userClass.size() >= 2 && userClass[1] == 'C';
        buddy.warning = WarningLevels::percent(toc_text::integer(f[2]).value_or(0));
        const auto since = toc_text::integer(f[3]);
        buddy.onlineSince =
            since && *since >= 1 ? std::optional<Time>(timeFromSeconds(*since)) : std::nullopt;
        const auto idle = toc_text::integer(f[4]);
        if (idle && *idle >= 1) {
            // Idle time comes in minutes, so each update yields a slightly different start. One
            // within 90 seconds of the stored start is ignored to keep it steady: 10 minutes at
            // 12:00:00 gives 11:50:00, and 12 minutes at 12:02:50 gives 11:50:50, only 50 seconds
            // off, so 11:50:00 stays.
            const Time estimate = minutesBefore(now(), *idle);
            if (!buddy.idleSince ||
                std::chrono::abs(*buddy.idleSince - estimate) > std::chrono::seconds(90)) {
                buddy.idleSince = estimate;
            }
        } else {
            buddy.idleSince.reset();
        }
        if (!buddy.away) {
            buddy.awayMessage.reset();
        }
    }
    buddies_[key] = buddy;
    return {event(OSCAREvent::Buddy{buddy})};
}

Outputs TOCSession::instantMessage(std::string_view word, std::string_view rest, std::size_t count) {
    const std::vector<std::string> f = toc_text::fields(rest, count);
    if (f.size() != count) {
        return miss(OSCARMiss::Kind::malformed, word);
    }
    const bool automatic = f[1] == "T";
    Outputs out{event(OSCAREvent::Message{{f[0], OSCARText::plain(f.back()), automatic, std::nullopt}})};
    // An automatic message gets no automatic reply, or two away members could answer each other
    // without end.
    if (!automatic) {
        append(out, autoRespond(f[0]));
    }
    return out;
}

Outputs TOCSession::clientEvent(std::string_view rest) {
    const std::vector<std::string> f = toc_text::fields(rest);
    // With fewer than two fields code stays empty and the line is dropped, so f[0] exists below. 2
    // means typing, 1 typed, and the other values in range none.
    const auto code = f.size() >= 2 ? toc_text::integer(f[1]) : std::nullopt;
    if (!code || *code < 0 || *code > 0xFFFF) {
        return {};
    }
    const OSCARTyping state = *code == 2   ? OSCARTyping::typing
                              : *code == 1 ? OSCARTyping::typed
                                           : OSCARTyping::none;
    return {event(OSCAREvent::Typing{f[0], state})};
}

Outputs TOCSession::serverError(std::string_view rest) {
    const auto colon = rest.find(':');
    const std::string_view code = rest.substr(0, colon);
    const std::string_view argument =
        colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // The checks go from the narrowest to the widest: an IM just sent, then a profile request,
    // then a plain problem. Before the session is online, an error ends the sign-on.
    if (phase_ == Phase::online) {
        if (auto refused = refusedIM(code, argument)) {
            return std::move(*refused);
        }
    }
    Sentence sentence = error(code, argument);
    // A profile asked of someone who isn't signed on is refused with 901: the answer to that request.
    if (code == "901" && phase_ == Phase::online) {
        if (const auto asked = infoAsked_.find(OSCAR::normalize(argument)); asked != infoAsked_.end()) {
            // The name is copied out because erase() destroys the entry it belongs to.
            const std::string name = asked->second.name;
            infoAsked_.erase(asked);
            return {event(OSCAREvent::InfoUnavailable{name, Sentence::of("%1 isn't signed on.", {name})})};
        }
    }
    if (phase_ == Phase::online) {
        return {event(OSCAREvent::Problem{std::move(sentence)})};
    }
    return fail(std::move(sentence), true);
}

// Ties a refusal to a recent IM; no result means serverError() goes on looking. 901 and a 960 with
// a name search that buddy's IMs, while 903 and a 960 without one take the latest IM to anybody.
std::optional<Outputs> TOCSession::refusedIM(std::string_view code, std::string_view argument) {
    const bool offline = code == "901";
    if (!offline && code != "903" && code != "960") {
        return std::nullopt;
    }
    // 960 names the buddy the IMs went to too fast, 903 nobody.
    const bool named = offline || (code == "960" && !argument.empty());
    const std::string key = OSCAR::normalize(argument);
    const auto im = named ? latestIM(key) : latestIM(std::nullopt);
    if (!im) {
        return std::nullopt;
    }
    // A profile asked after the IM takes the refusal of that name: the IM may have gone through before
    // its buddy left, the profile cannot have.
    if (offline) {
        if (const auto asked = infoAsked_.find(key);
            asked != infoAsked_.end() && asked->second.order > im->second.order) {
            return std::nullopt;
        }
    }
    // im is a copy, so it can still be read after this. With the entry gone, a second refusal of
    // the same name falls on the IM before it.
    imsSent_.erase(im->first);
    Sentence reason =
        offline ? Sentence::of("%1 isn't signed on.", {im->second.name}) : error(code, argument);
    return Outputs{event(OSCAREvent::NotSent{im->first, std::move(reason)})};
}

// First forgets the IMs older than refusalWindow, so it can change imsSent_ even when nothing is
// found. The last match in the walk wins, which counts on imsSent_ giving its entries in the order
// they were put. Without a key every IM matches.
std::optional<std::pair<uint64_t, TOCSession::IMSent>>
TOCSession::latestIM(std::optional<std::string_view> key) {
    const Time oldest = now() - refusalWindow;
    imsSent_.eraseIf([&](uint64_t, const IMSent& im) { return im.at < oldest; });
    std::optional<std::pair<uint64_t, IMSent>> latest;
    for (const auto& [id, im] : imsSent_) {
        if (!key || im.key == *key) {
            latest = std::pair{id, im};
        }
    }
    return latest;
}

// Member's settings and messages ----------------------------------------------------------------------

SentIM TOCSession::sendIM(std::string_view to, std::string_view text) {
    // The id is drawn before the checks, because a NotSent event needs one too.
    const uint64_t id = drawMessageID(random_);
    if (phase_ != Phase::online) {
        return {id, {event(OSCAREvent::NotSent{id, tocNotSignedOn})}};
    }
    const std::string name = OSCAR::normalize(to);
    if (!toc_text::isBareSafe(name)) {
        return {id, {event(OSCAREvent::NotSent{id, badName})}};
    }
    // The length is judged after html() and quoted() have added their characters, so a text can be
    // refused though its own length is under the limit.
    auto sent = command("toc2_send_im_enc " + name + " \"F\" U en " + quoted(OSCARText::html(text)));
    if (!sent) {
        return {id, {event(OSCAREvent::NotSent{id, tocTooLong})}};
    }
    // Kept so that refusedIM() can find it, which means a NotSent can still follow the Sent event
    // for this id. The name is stored as given for the sentence and normalized for the search, and
    // askOrder_ tells whether a profile was asked before or after.
    imsSent_.put(id, IMSent{std::string(to), name, now(), ++askOrder_});
    return {id, {std::move(*sent), event(OSCAREvent::Sent{id, false})}};
}

Outputs TOCSession::setTyping(std::string_view to, OSCARTyping state) {
    const std::string name = OSCAR::normalize(to);
    if (phase_ != Phase::online || !toc_text::isBareSafe(name)) {
        return {};
    }
    auto sent = command("toc2_client_event " + name + " " + std::to_string(static_cast<uint16_t>(state)));
    return sent ? Outputs{std::move(*sent)} : Outputs{};
}

Outputs TOCSession::setAway(std::optional<std::string> text) {
    text = nonBlank(std::move(text));
    // Setting the same message again changes nothing. A new one clears autoResponded_, so the
    // record of who got the old reply doesn't hold back the new one.
    if (text == awayMessage_) {
        return {};
    }
    awayMessage_ = std::move(text);
    autoResponded_.clear();
    return phase_ == Phase::online ? awayCommand() : Outputs{};
}

Outputs TOCSession::awayCommand() {
    auto sent =
        command(awayMessage_ ? "toc_set_away " + quoted(OSCARText::html(*awayMessage_)) : "toc_set_away");
    return sent ? Outputs{std::move(*sent)} : Outputs{};
}

Outputs TOCSession::setIdle(std::optional<Time> since) {
    if (phase_ != Phase::online) {
        return {};
    }
    int64_t seconds = 0;
    if (since) {
        // A start later than now would give a negative count and becomes 0, the same as no idle
        // time. Nothing is stored, so config() doesn't repeat a call made before sign-on.
        seconds =
            std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now() - *since).count());
    }
    auto sent = command("toc_set_idle " + std::to_string(seconds));
    return sent ? Outputs{std::move(*sent)} : Outputs{};
}

Outputs TOCSession::setProfile(std::optional<std::string> text) {
    text = nonBlank(std::move(text));
    if (text == profile_) {
        return {};
    }
    profile_ = std::move(text);
    return phase_ == Phase::online ? profileCommand() : Outputs{};
}

Outputs TOCSession::profileCommand() {
    // No profile is sent as an empty HTML body, not as a missing argument.
    auto sent = command("toc_set_info " + quoted(OSCARText::html(profile_.value_or(""))));
    return sent ? Outputs{std::move(*sent)} : Outputs{};
}

Outputs TOCSession::autoRespond(const std::string& to) {
    // awayMessage_ is read below without a test, which counts on autoResponseKey() giving a key
    // only while one is set.
    const std::optional<std::string> key = autoResponseKey(to);
    if (!key || !toc_text::isBareSafe(*key)) {
        return {};
    }
    // Recorded before the length is known, so a reply too long to send counts as given.
    autoResponded_.put(*key, now());
    auto sent = command("toc2_send_im_enc " + *key + " \"F\" U en " + quoted(OSCARText::html(*awayMessage_)) +
                        " auto");
    if (!sent) {
        return {};
    }
    return {std::move(*sent), event(OSCAREvent::AutoResponseSent{to, *awayMessage_})};
}

} // namespace velmorin
