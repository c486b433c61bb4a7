/*
 * Builds a sample client for each kind of session and hands them out by kind. The constructor runs
 * through the kinds and calls make, which starts from an inert client for the two kinds before
 * sign-on and from the demonstration client for the rest, then changes only what that scene needs.
 * Larger changes have helpers of their own, which edit a copy of the client's data and set it
 * back. The static methods supply separate sample values, made afresh on each call so that they
 * follow the current text replacement and clock.
 */
#include "app/screenshots/sample_sessions.hpp"

#include "app/screenshots/snapshots.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/sample_state.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QDateTime>

#include <chrono>
#include <functional>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

// Reads the clock on each call, so two values made one after the other can differ by a little more
// or less than their arguments do. For example, 7'200s gives the time two hours ago.
int64_t millisecondsAgo(std::chrono::seconds ago) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               (std::chrono::system_clock::now() - ago).time_since_epoch())
        .count();
}

// The activity, the message text and the button in makeApps all use this one link, so they lead to
// the same table.
constexpr const char* tableLink = "https://games.example.com/t/12";
constexpr const char* streamingSite = "Glimmerstream";

// The handle is used twice: as the title it passes through sampleText, while in the link it stays
// as given, so a replacement never changes the address.
Activity watching(std::string handle, std::string detail) {
    return Activity{.kind = std::string(Activity::watching),
                    .title = sampleText(handle),
                    .detail = sampleText(detail),
                    .source = sampleText(streamingSite),
                    .url = "https://glimmerstream.example.com/" + handle,
                    .app = "vexo"};
}

// Changes one buddy's presence, only when the session has that buddy.
void editBuddy(ChatClient& client, const std::string& key, const std::function<void(Presence&)>& edit) {
    // Works on a copy of the whole list and sets it back, which keeps the other buddies as they
    // were. The key is the lower-case one from demoClient, not the shown name. With an unknown key
    // neither the edit nor the setter runs.
    Buddies buddies = client.buddyList().buddies();
    const auto found = buddies.find(key);
    if (found == buddies.end()) {
        return;
    }
    edit(found->second);
    client.buddyList().setBuddies(buddies);
}

// Shows n00b playing a game and inviting the member to the table. The app id "plonko" is the same
// in the activity, in the button and in the list from apps(), which ties the three together.
void makeApps(ChatClient& c) {
    c.apps().setApps(SampleSessions::apps());
    editBuddy(c, "n00b", [](Presence& presence) {
        // The demonstration data gives n00b a custom status. It is cleared so that the activity is
        // the only thing the presence reports; the same is done for the streams.
        presence.custom.reset();
        presence.activity = Activity{.kind = std::string(Activity::game),
                                     .title = sampleText("Spades"),
                                     .detail = sampleText("table 12"),
                                     .source = sampleText("Plonko"),
                                     .url = tableLink,
                                     .app = "plonko"};
    });
    // Added to the end of the conversation that demoClient already made, so the earlier lines stay
    // above it.
    c.conversations().appendLine(
        "n00b",
        ChatLine::now(
            sampleText("n00b"), sampleText(std::string("spades? we need a 4th ") + tableLink),
            ChatLine::Kind::message, ChatLine::Delivery::delivered(), std::nullopt,
            IMAction{.label = sampleText("Join Spades table 12"), .url = tableLink, .app = "plonko"}));
    // Clears the typing mark that demoClient set for n00b, whose message has now arrived.
    c.conversations().setTyping({});
}

// Gives gh0st a conversation that begins with lines from the log and ends with a new one. Only the
// first three carry fromLog; the last has the current time and no such mark.
void makeChatLog(ChatClient& c) {
    // 93,600 seconds are 26 hours. That is longer than any single day, so the logged lines fall on
    // an earlier date than the new one.
    const Date first = std::chrono::system_clock::now() - 93'600s;
    // Starts from the conversations already there, since setting a map with gh0st alone would
    // leave out the others.
    LinesByKey lines = c.conversations().conversations();
    // The later logged lines come 40 and 95 seconds after the first. In the third, "/me " is
    // joined on after the replacement, so the command keeps its form whatever the text turns into.
    lines["gh0st"] = {
        ChatLine::make({.from = sampleText("gh0st"),
                        .text = sampleText("you still have that floppy stack?"),
                        .time = first,
                        .fromLog = true}),
        ChatLine::make(
            {.from = "sk8rgrrl", .text = sampleText("somewhere. why"), .time = first + 40s, .fromLog = true}),
        ChatLine::make({.from = sampleText("gh0st"),
                        .text = "/me " + sampleText("needs his old frag arena maps"),
                        .time = first + 95s,
                        .fromLog = true}),
        ChatLine::make({.from = sampleText("gh0st"),
                        .text = sampleText("found it?? \U0001F440"),
                        .time = std::chrono::system_clock::now()}),
    };
    c.conversations().setConversations(lines);
}

// Shows three streams at once: n00b watches one, xxfoxxx is live with another, and the member's
// own account watches a third.
void makeStreams(ChatClient& c) {
    editBuddy(c, "n00b", [](Presence& presence) {
        presence.custom.reset();
        presence.activity = watching("pixelpanda", "Tower Tumble");
    });
    // One value serves both the alert and the buddy's presence, so the two can't disagree on title
    // or link.
    const Activity live{.kind = std::string(Activity::live),
                        .title = sampleText("speedrunning Summit Climber"),
                        .detail = sampleText("Summit Climber"),
                        .source = sampleText(streamingSite),
                        .url = "https://glimmerstream.example.com/xxfoxxx",
                        .app = "vexo"};
    c.apps().setLiveAlerts({LiveAlert::make(sampleText("xXFoxXx"), live)});
    // Capturing by reference is fine here, because editBuddy calls the function before it returns
    // and doesn't keep it.
    editBuddy(c, "xxfoxxx", [&live](Presence& presence) {
        presence.custom.reset();
        presence.activity = live;
    });
    c.account().setMyAppActivity(watching("retrorunner", "Retro"));
}

// Sets up the service's own account, its place in the buddy list and one chat with a new member.
// The number 10000 appears both in the host account and in the buddy entry and has to agree.
void makeHost(ChatClient& c) {
    c.operators().setHost(HostAccount{.name = "Velmorin", .number = 10000});
    // The host is added to the list directly, as editBuddy only changes buddies that are already
    // there.
    Buddies buddies = c.buddyList().buddies();
    buddies["velmorin"] = Presence{
        .name = sampleText("Velmorin"), .number = 10000, .status = Status::online, .avatar = "\U0001F4AC"};
    // Must come before the edit below, which reads the list afresh. Were the edit made between
    // taking the copy and this call, the older copy would overwrite it.
    c.buddyList().setBuddies(buddies);
    editBuddy(c, "xxfoxxx", [](Presence& presence) { presence.newMember = true; });
    HostChats chats;
    // The messages run from oldest to newest: two hours, one hour and 50 minutes ago. The middle
    // one is from the member; the last names sk8rgrrl as the person who wrote it on the host's
    // behalf.
    chats["rollerqueen"] = {
        HostMessage{.id = 1,
                    .text = sampleText(
                        "Welcome to Velmorin, rollerqueen! You're Vel #10007. Say hi in The Lobby, add a few "
                        "interests to meet people, and set an away message when you step out."),
                    .at = millisecondsAgo(7'200s)},
        HostMessage{.id = 2,
                    .fromMember = true,
                    .text = sampleText("hi!! how do i get a buddy icon instead of the emoji?"),
                    .at = millisecondsAgo(3'600s)},
        HostMessage{.id = 3,
                    .text =
                        sampleText("Click your emoji at the top of the buddy list, then Use a Picture\u2026"),
                    .at = millisecondsAgo(3'000s),
                    .by = sampleText("sk8rgrrl")},
    };
    c.operators().setHostChats(chats);
}

// Returns a finished client that the caller owns. Most kinds differ from the demonstration session
// in one detail, so what a case doesn't touch is exactly what demoClient set.
std::unique_ptr<ChatClient> make(SampleSession kind, UserDefaults& defaults) {
    // These two kinds leave early and get no demonstration data, since nobody is signed on in
    // them. They differ only in the code request.
    if (kind == SampleSession::signedOff || kind == SampleSession::codeRequest) {
        auto client = Snapshots::inertClient(defaults);
        if (kind == SampleSession::codeRequest) {
            client->setCodeRequest(CodeRequest{.host = "localhost"});
        }
        return client;
    }
    auto client = Snapshots::demoClient(defaults);
    ChatClient& c = *client;
    switch (kind) {
    case SampleSession::twoFactor: {
        const std::string version = "Velmorin " + VelmorinVersion::display();
        // Replaces the switched-off setting from demoClient. The first device is the current one,
        // used just now; the other was last used 259,200 seconds ago, which is three days.
        c.account().setTwoFactor(
            TwoFactorInfo{.on = true,
                          .devices = {RememberedDevice{.id = "rd_a",
                                                       .name = sampleText(version + " \u00B7 Linux desktop"),
                                                       .added = 0,
                                                       .lastUsed = millisecondsAgo(0s),
                                                       .current = true},
                                      RememberedDevice{.id = "rd_b",
                                                       .name = sampleText(version + " \u00B7 phone"),
                                                       .added = 0,
                                                       .lastUsed = millisecondsAgo(259'200s)}}});
        break;
    }
    case SampleSession::reconnecting:
        // Overrides the signed-on state from demoClient while the rest of the session stays
        // filled. The wait passed along is 2.4 seconds.
        SampleState::setState(c, ChatClient::State::reconnecting);
        SampleState::setReconnect(c, sampleText("The server is restarting."),
                                  std::chrono::milliseconds(2'400));
        break;
    case SampleSession::longStatus:
        // Sixty characters, sixty-two bytes: the dash takes three.
        c.account().setMyCustomStatus(CustomStatus{
            .text = sampleText("Neon Tide Rising (feat. Veronica Lux) \u2014 The Static Lullabies"),
            .emoji = "\U0001F3B5"});
        break;
    case SampleSession::apps:
        makeApps(c);
        break;
    case SampleSession::recovery:
        c.account().setRecoveryNeeded(true);
        break;
    case SampleSession::balloons: {
        // A copy, which has to be set back below for the change to reach the client.
        JoinedRooms rooms = c.rooms().rooms();
        // The key is the lower-case one under which demoClient stores the room. Without that room
        // the session simply stays as it is.
        if (const auto lobby = rooms.find("the lobby"); lobby != rooms.end()) {
            // The same moment as distantFuture in the demonstration data, the start of 2200. It is
            // written out again because that function is private to its own source file.
            const Date never = dateFromMilliseconds(7'258'118'400'000);
            // Replaces all three balloons of the demonstration room with one shouted, one thought
            // and one sticky, so a single scene shows each of these shapes.
            lobby->second.balloons = {
                {"n00b",
                 RoomBalloon{.text = sampleText("HI ALL!!"), .at = never, .kind = Balloon::Kind::shout}},
                {"sk8rgrrl", RoomBalloon{.text = sampleText("is it 2001 again?"),
                                         .at = never,
                                         .kind = Balloon::Kind::think}},
                {"xxfoxxx",
                 RoomBalloon{.text = sampleText("away: pizza"), .at = never, .kind = Balloon::Kind::sticky}},
            };
            c.rooms().setRooms(rooms);
        }
        break;
    }
    case SampleSession::invisible:
        c.account().setInvisible(true);
        SampleState::setVisibleTo(
            c, {BuddySummary{.number = 10002, .name = sampleText("n00b"), .avatar = "\U0001F47E"},
                BuddySummary{.number = 10003, .name = sampleText("sk8rgrrl"), .avatar = "\U0001F6F9"}});
        break;
    case SampleSession::tour:
        c.apps().setApps(SampleSessions::apps());
        c.setTourStep(2);
        break;
    case SampleSession::chatLog:
        makeChatLog(c);
        break;
    case SampleSession::streams:
        makeStreams(c);
        break;
    case SampleSession::host:
        makeHost(c);
        break;
    case SampleSession::operator_:
        // The operator flag goes together with the counts of waiting work, so the scene has
        // something to show for it.
        c.operators().setIsOperator(true);
        SampleState::setAdminWaiting(c, AdminWaiting{.reports = 2, .pictures = 1, .inbox = 1, .gallery = 1});
        break;
    case SampleSession::buddyRequest:
        // Name, number and avatar are those of the buddy that demoClient marks as pending, so keep
        // the two alike.
        c.buddyList().setBuddyRequests({BuddyRequest{.name = sampleText("BeigeBox"),
                                                     .number = 10009,
                                                     .avatar = "\U0001F916",
                                                     .at = millisecondsAgo(0s)}});
        break;
    // Kinds without a case of their own show the plain demonstration session.
    default:
        break;
    }
    return client;
}

} // namespace

// Builds every session at once, so any text replacement has to be set before this object is made;
// later ones don't reach these clients. The cast needs the kinds to be numbered from 0 to count -
// 1 without gaps. All the clients are given the same defaults.
SampleSessions::SampleSessions(UserDefaults& defaults) {
    for (std::size_t index = 0; index < count; ++index) {
        sessions_[index] = make(static_cast<SampleSession>(index), defaults);
    }
}

// Defined here, where chat_client.hpp is included, because destroying the owned clients needs
// their complete type.
SampleSessions::~SampleSessions() = default;

// The client still belongs to this object, so the reference is good only as long as the sessions
// live. A kind outside the range makes at throw std::out_of_range. Although the method is const,
// the caller may change the client, and later users of that session will see the change.
ChatClient& SampleSessions::operator[](SampleSession session) const {
    return *sessions_.at(static_cast<std::size_t>(session));
}

// The ids stay fixed while names and labels pass through sampleText. The activity and the button
// in makeApps refer to "plonko" by id, so a new id here has to be changed there too. Both the apps
// session and the tour use this list.
std::vector<AppInfo> SampleSessions::apps() {
    return {
        AppInfo{
            .id = "plonko",
            .name = sampleText("Plonko"),
            .url = "https://games.example.com/",
            .label = sampleText("Games"),
            .emoji = "\U0001F3B2",
            .games =
                std::vector<AppGame>{{.id = "spades", .name = sampleText("Spades"), .emoji = "\u2660\uFE0F"},
                                     {.id = "pool", .name = sampleText("8-Ball"), .emoji = "\U0001F3B1"}}},
        AppInfo{.id = "social",
                .name = sampleText("Velmorin Social"),
                .url = "https://social.example.com/",
                .label = sampleText("My Page"),
                .emoji = "\U0001F3E0"},
    };
}

// Two conversations as an operator sees them: n00b's last message came from the member and is
// unanswered, while rollerqueen's has had its reply. That reply repeats message 3 of the chat in
// makeHost, with the same id, words and age, so edit both together.
std::vector<HostConversation> SampleSessions::inbox() {
    return {
        HostConversation{.name = sampleText("n00b"),
                         .number = 10002,
                         .avatar = "\U0001F47E",
                         .last = HostMessage{.id = 9,
                                             .fromMember = true,
                                             .text = sampleText("is there a way to make my room private?"),
                                             .at = millisecondsAgo(600s)},
                         .unanswered = true},
        HostConversation{.name = sampleText("rollerqueen"),
                         .number = 10007,
                         .avatar = "\U0001F6FC",
                         .last = HostMessage{.id = 3,
                                             .text = sampleText(
                                                 "Click your emoji at the top of the buddy list, then Use a "
                                                 "Picture\u2026"),
                                             .at = millisecondsAgo(3'000s),
                                             .by = sampleText("sk8rgrrl")}},
    };
}

// Listed newest first, with ids falling from 4 to 1 and ages of 5 minutes, one hour, two hours and
// one day. The first two name a member and a number. The last two leave them out, so a view has to
// cope with both forms.
std::vector<AdminProblem> SampleSessions::problems() {
    // Where a sentence is joined from parts, only the piece inside sampleText is replaced and the
    // fixed words around it stay.
    return {
        AdminProblem{.id = 4,
                     .at = millisecondsAgo(300s),
                     .kind = "upload",
                     .member = sampleText("rollerqueen"),
                     .memberNumber = 10007,
                     .text = sampleText(
                         "Icon upload refused: That's a HEIC photo (a phone camera's usual format), which "
                         "Velmorin can't use.")},
        AdminProblem{
            .id = 3,
            .at = millisecondsAgo(3'600s),
            .kind = "signin",
            .member = sampleText("n00b"),
            .memberNumber = 10002,
            .text = sampleText("Too many wrong passwords for n00b: sign-ons are slowed for a few minutes")},
        AdminProblem{.id = 2,
                     .at = millisecondsAgo(7'200s),
                     .kind = "signup",
                     .text = "Sign-up refused for \u201C" + sampleText("gh0st") +
                             "\u201D: Sorry, gh0st is already taken."},
        AdminProblem{.id = 1,
                     .at = millisecondsAgo(86'400s),
                     .kind = "app",
                     .text = sampleText("glimmerstream.example.com") + " has been disconnected for a minute"},
    };
}

// A filled-in server report for the operators' pages. The short list of downloads repeats the two
// newest entries of the "mac" list, so change them together. Of the two apps, "plonko" is
// connected and says since when, while "social" leaves both unset; their ids match those in
// apps().
AdminServerInfo SampleSessions::server() {
    // The downloads of each platform sit in a std::map, which sorts its keys as text: "0.9.0"
    // comes after "0.36.0" because 9 is greater than 3, although it is the older version. A view
    // that wants versions in order must compare the numbers. The operator's number is joined on
    // after the replacement and so keeps its form.
    return AdminServerInfo{
        .stats = PublicStats{.online = 14,
                             .away = 3,
                             .accounts = 61,
                             .rooms = 6,
                             .chatting = 9,
                             .peakOnline = 22,
                             .uptime = 259'200,
                             .server = sampleText("velmorind 0.36.0 (46)"),
                             .inviteOnly = true},
        .motd = sampleText("Welcome to Velmorin. Be excellent. Don't flood."),
        .openReports = 0,
        .banned = 1,
        .suspended = 0,
        .downloads = {{"0.36.0", 12}, {"0.35.0", 30}},
        .topCountries = {{"US", 40}, {"CA", 6}},
        .operators = {sampleText("sk8rgrrl") + " (#10001)"},
        .mediaPending = 2,
        .platforms =
            std::vector<PlatformCount>{
                {.client = sampleText("Velmorin 0.33.1"),
                 .platform = sampleText("Linux desktop"),
                 .count = 41},
                {.client = sampleText("Velmorin Web"),
                 .platform = sampleText("Desktop browser"),
                 .count = 12},
                {.client = sampleText("Velmorin Web"), .platform = sampleText("Phone browser"), .count = 5},
                {.client = sampleText("Velmorin 0.32.0"), .platform = sampleText("Linux laptop"), .count = 2},
                {.client = sampleText("velmorin-bot"), .platform = sampleText("Server"), .count = 7}},
        .downloadsByPlatform =
            std::map<std::string, std::map<std::string, int64_t>>{
                {"mac", {{"0.36.0", 12}, {"0.35.0", 30}, {"0.34.0", 21}, {"0.33.1", 9}, {"0.9.0", 4}}},
                {"windows", {{"0.36.0", 5}}},
                {"linux", {{"0.36.0", 2}}}},
        .offered = std::map<std::string, std::string>{{"Mac", "0.36.0"},
                                                      {"Windows", "0.36.0"},
                                                      {"Windows .msi", "0.35.1"},
                                                      {"Linux AppImage", "0.36.0"},
                                                      {"Linux .deb", "0.36.0"}},
        .apps = std::vector<AdminAppLink>{{.id = "plonko",
                                           .name = sampleText("Plonko"),
                                           .url = sampleText("https://games.example.com/"),
                                           .connected = true,
                                           .since = millisecondsAgo(7'200s),
                                           .hasKey = true},
                                          {.id = "social",
                                           .name = sampleText("Velmorin Social"),
                                           .url = sampleText("https://social.example.com/"),
                                           .hasKey = true}},
        .rules = sampleText("Velmorin is a small, friendly place. These rules keep it that way.\n\n- Be "
                            "excellent to each other.\n- No "
                            "spam."),
        .rulesCustom = true,
        .minimumAge = 13,
    };
}

} // namespace velmorin
