#pragma once
// What the session needs of the stores and services around it: the outside networks, the appearance
// and locker stores, the sound board and the chat logs. Each is a small interface whose default does
// nothing, so the session runs before (and in tests without) the real ones; they are plugged in when
// the session is made.
#include "clientkit/session/records/chat_line.hpp"
#include "protocol/packages/sounds/sound_event.hpp"
#include "protocol/records/appearance/appearance.hpp"
#include "protocol/records/locker/locker.hpp"
#include "protocol/records/media/gallery_item.hpp"
#include "protocol/records/outside/network_miss.hpp"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmorin {

// Named only: this header reaches every file that includes the session's header.
class ClientMessage;
class ServerMessage;
class EncryptionLink;
class EncryptionFactory;
class UserDefaults;

// What a request's handler made of the answer tagged for it.
enum class Reply {
    // The answer was the request's alone.
    taken,
    // The request read it, and the dispatcher applies it as well.
    shared,
    // Not a case the request expects: the request fails with the session's "couldn't read" sentence,
    // and the dispatcher applies the case as it would an untagged one.
    unexpected,
};
using ReplyHandler = std::function<Reply(const ServerMessage&)>;
// Runs once, instead of the reply handler, when the answer can no longer come.
using LostHandler = std::function<void()>;

// The encryption link of a session without an encryption client (services/encryption_link.hpp).
std::shared_ptr<EncryptionLink> noEncryptionLink();

// The outside-network store follows the main session.
class OutsideNetworksLink {
public:
    // Sends a network's collected misses to the server; true when they went out.
    using MissReporter = std::function<bool(const std::string& network, const std::string& protocol,
                                            const std::vector<NetworkMiss>&)>;

    virtual ~OutsideNetworksLink() = default;
    virtual void setMissReporter(MissReporter) {}
    virtual void velmorinDidSignOn() {}
    virtual void velmorinDidSignOff() {}
    virtual void setAway(const std::optional<std::string>&) {}
    virtual void setIdle(const std::optional<QDateTime>&) {}
    virtual void setVelmorinInvisible(bool) {}
    virtual void setVelmorinIcon(const std::optional<std::string>&) {}
};

class AppearanceLink {
public:
    virtual ~AppearanceLink() = default;
    // The hook sends an appearance chosen here to the server; none while the server cannot take it.
    virtual void connected(std::function<void(const Appearance&)>) {}
    // The member's appearance as the server holds it.
    virtual void received(const Appearance&) {}
};

// Whose locker a session opens: the server signed on to and the member's number there.
struct LockerAccount {
    std::string host;
    int64_t number = 0;

    bool operator==(const LockerAccount&) const = default;
};

class LockerLink {
public:
    // Sends a message to the server and routes its answer to the handler; the lost handler runs
    // instead when the answer can no longer come.
    using RequestHook = std::function<void(const ClientMessage&, ReplyHandler, LostHandler)>;

    virtual ~LockerLink() = default;
    // At a welcome: the hook is absent when the server keeps no locker; the page is the server's
    // gallery page. When the session ends: no hook, no gallery, no page and no account.
    virtual void connected(RequestHook request, bool gallery, const std::optional<std::string>& page,
                           const std::optional<LockerAccount>& account) {
        (void)request, (void)gallery, (void)page, (void)account;
    }
    // The server's locker list and quota.
    virtual void received(const std::vector<LockerItem>& items, int64_t used, int64_t quota) {
        (void)items, (void)used, (void)quota;
    }
    // The member's gallery shares.
    virtual void setShares(const std::vector<GalleryItem>&) {}
};

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the event when sounds and that event are switched on.
    virtual void play(SoundEvent) {}
};

// The chat logs: every line shown in a conversation, room or group chat is offered to them, and a new
// conversation is prefilled from them. Whether a line is written is decided there, by the member's
// chat-log settings. The default does nothing; clientkit/chatlogs/ holds the files behind it, and the
// static members below (settings, names, the line form) are defined there too.
class Transcripts {
public:
    struct IM {
        std::string me;
        std::string buddy;
        // The account the conversation is with, when the session knows it: its lines are logged and read
        // back apart from those of another account that had or claimed the name (day_file_names.hpp).
        std::optional<int64_t> number;
        // Whether that account is the name's own, the one the member knows by it: the lines logged with no
        // number, by builds before numbers were, are its, read back and moved with it and no other account.
        // Without a number they are all there is to read.
        bool ownsOlderLogs = false;
        // Whether the other side is off the member's buddy list: the log keeps such parties' lines under
        // the one keeping rule (stranger_keeping.hpp).
        bool stranger = false;
        bool operator==(const IM&) const = default;
    };
    struct Room {
        std::string me;
        std::string room;
        bool operator==(const Room&) const = default;
    };
    struct GroupChat {
        std::string me;
        // Made by groupChatFolder().
        std::string folder;
        std::string title;
        bool operator==(const GroupChat&) const = default;
    };
    using Conversation = std::variant<IM, Room, GroupChat>;

    // The settings, in the member's user defaults.
    struct Keys {
        static constexpr std::string_view ims = "transcripts.ims";
        static constexpr std::string_view rooms = "transcripts.rooms";
        static constexpr std::string_view groupChats = "transcripts.groupChats";
        static constexpr std::string_view folder = "transcripts.folder";
        static constexpr std::string_view timestamps = "transcripts.timestamps";
        static constexpr std::string_view format = "transcripts.format";
        static constexpr std::string_view showRecent = "transcripts.showRecent";
        // The highest sequence number of a group chat already logged, for one of the member's accounts.
        static std::string groupChatSeq(std::string_view me, std::string_view id);
    };

    virtual ~Transcripts() = default;
    virtual void record(const ChatLine& line, const Conversation& in) { (void)line, (void)in; }
    // Like record(), but skips a line the day's log already holds (same kind, text, speaker and second).
    virtual void recordUnlessLogged(const ChatLine& line, const Conversation& in) { (void)line, (void)in; }
    // Logs the group chat's lines in their order, when group chats are logged; which lines are new is
    // the session's to decide. `name` names the chat's folder, `title` is what its header shows.
    virtual void recordGroupChat(const std::vector<ChatLine>& lines, const std::string& me,
                                 const std::string& id, const std::string& name, const std::string& title) {
        (void)lines, (void)me, (void)id, (void)name, (void)title;
    }
    // Logs a system line of the conversation, timed at `at`.
    virtual void note(const std::string& text, const Conversation& in, Date at) {
        (void)text, (void)in, (void)at;
    }
    // Returns once everything handed over before is on disk.
    virtual void flush() {}
    // Whether the lines handed over and not yet in their day files (or their journal) hold more than
    // the writer keeps in hand: a connection that feeds the logs stops reading meanwhile, so that a flood
    // is held back by its own socket. Lines that wait for room on a full disk don't count.
    virtual bool holdsTooMuch() const { return false; }
    // Calls `then` on the main thread once every line handed over before is placed (at once when none
    // waits).
    virtual void whenCaughtUp(std::function<void()> then) { then(); }
    // Whether instant messages are logged and the recent lines are to be shown.
    virtual bool showsRecent() const { return false; }
    // Whether the conversation's lines of today went to the log and are read back: showsRecent(), and for
    // a stranger, one of those the log takes today.
    virtual bool readsBackLinesOf(const IM& with) const { return showsRecent() && !with.stranger; }
    // At most `limit` lines of the conversation from the last `days` days, oldest first, each marked as
    // coming from the log: with its account's number, the lines logged with that number or with none.
    virtual std::vector<ChatLine> recent(const IM& with, int64_t limit, int64_t days,
                                         const QDateTime& now) const {
        (void)with, (void)limit, (void)days, (void)now;
        return {};
    }
    // Whether a line logged at `time` is among those recent() reads over `days` days at `now`, so that
    // a conversation holding only such lines may be let go from memory and read back.
    virtual bool readsBack(Date time, int64_t days, Date now) const {
        (void)time, (void)days, (void)now;
        return false;
    }
    // The start of the day whose file a line logged at `time` goes to, when IMs are logged and that
    // day has a file: a line of any date is read back from there.
    virtual std::optional<Date> logDay(Date time) const {
        (void)time;
        return std::nullopt;
    }
    // The same lines read without making the caller wait, from the days before `now` and the days
    // `alsoOn` (starts of days, as logDay() gives them): `done` gets them on the main thread.
    virtual void recentInBackground(const IM& with, int64_t limit, int64_t days, const QDateTime& now,
                                    const std::vector<Date>& alsoOn,
                                    std::function<void(std::vector<ChatLine>)> done) const {
        (void)alsoOn;
        done(recent(with, limit, days, now));
    }
    // Moves a buddy's logs after the buddy's rename, the account's after the member's own. A rename of
    // the account `number` moves the lines logged with it, and those logged with no number only when it is
    // the name's own account (`withOlderLogs`); another account's stay under the name. Names are taken in
    // any letter case, as the writer takes them.
    virtual void renameConversation(const std::string& me, const std::string& from, const std::string& to,
                                    std::optional<int64_t> number, bool withOlderLogs) {
        (void)me, (void)from, (void)to, (void)number, (void)withOlderLogs;
    }
    virtual void renameAccount(const std::string& from, const std::string& to) { (void)from, (void)to; }
    virtual void renameGroupChat(const std::string& me, const std::string& id, const std::string& from,
                                 const std::string& to) {
        (void)me, (void)id, (void)from, (void)to;
    }

    // What the settings say; each is read afresh, so a change counts from the next line.
    static bool includesTimestamps(const UserDefaults& defaults);
    static bool sealsLogs(const UserDefaults& defaults);
    static bool showsRecent(const UserDefaults& defaults);
    // The log folder: the path the settings hold, else defaultFolder(). Paths are UTF-8.
    static std::string folder(const UserDefaults& defaults);
    // Documents/Velmorin Logs
    static std::string defaultFolder();

    // A name made fit to be one folder name. Control, format and separator characters, which would turn,
    // hide or break the words around the name wherever a folder's name is shown, become "-".
    static std::string safe(std::string_view name);
    // The folder names a name has had: safe(name), then the one earlier builds made, which kept those
    // characters, when it differs. Read from both; write to the first.
    static std::vector<std::string> safeSpellings(std::string_view name);
    // A folder's name with those characters replaced: an earlier build's folder of a name, so changed, is
    // the folder this build makes for that name, and the browser lists the two as one.
    static std::string visibleName(std::string_view folderName);
    static std::string groupChatFolder(std::string_view id, std::string_view name);
    // The plain day file of the conversation on the day of `on`.
    static std::string fileURL(const Conversation& conversation, Date on, std::string_view folder);
    // The first line of a new day file, and the logged form of a line (both without their line end).
    static std::string header(const Conversation& conversation, Date on);
    // The same with the day's written date (LogTimes::fullDate) already made.
    static std::string header(const Conversation& conversation, std::string_view fullDate);
    static std::string format(const ChatLine& line, bool timestamps);
    // What begins a logged warning, such as the identity check's, so that it reads back as one.
    static constexpr std::string_view warningLead = "*** \u26A0\uFE0F ";
};

struct SessionServices {
    std::shared_ptr<OutsideNetworksLink> networks = std::make_shared<OutsideNetworksLink>();
    std::shared_ptr<AppearanceLink> appearance = std::make_shared<AppearanceLink>();
    std::shared_ptr<LockerLink> locker = std::make_shared<LockerLink>();
    std::shared_ptr<SoundPlayer> sounds = std::make_shared<SoundPlayer>();
    std::shared_ptr<Transcripts> transcripts = std::make_shared<Transcripts>();
    // The encryption link in use: replaced at each welcome through the factory when there is one,
    // and left as given when there is none (tests and the screenshot mode set it by hand).
    std::shared_ptr<EncryptionLink> encryption = noEncryptionLink();
    std::shared_ptr<EncryptionFactory> encryptionFactory;
};

} // namespace velmorin
