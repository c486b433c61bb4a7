// The demonstration member of screenshot mode and the sample values of single scenes.
#include "app/screenshots/snapshots.hpp"

#include "clientkit/nowplaying/music_players.hpp"
#include "clientkit/nowplaying/now_playing.hpp"
#include "clientkit/nowplaying/running_apps.hpp"
#include "clientkit/platform/network_path.hpp"
#include "clientkit/platform/sleep_wake.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/sample_state.hpp"
#include "protocol/wire/capability.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <chrono>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

// Counts from the clock's epoch and cuts off any fraction of a millisecond, as duration_cast
// rounds towards zero.
int64_t millisecondsOf(Date date) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

// Holds the one replacement function that replaceOutsideText writes and sampleText reads. It is
// returned by reference so that both reach the same object, and as a local static it exists from
// the first call on, whatever the order in which other statics are set up. Until something is
// assigned it is empty.
Snapshots::TextFunction& outsideText() {
    static Snapshots::TextFunction replace;
    return replace;
}

// Later than any capture, so the balloons never fade: the start of 2200, well inside what the clock can
// count (it ends in 2262).
Date distantFuture() {
    // From 1970 to 2200 there are 84,006 days, and 84,006 times 86,400,000 milliseconds gives this
    // number.
    return dateFromMilliseconds(7'258'118'400'000);
}

// Builds one wardrobe entry whose picture has the same size and byte count for each item. The name
// and the giver pass through sampleText, while id, status, emoji and source are taken as they
// stand. Without a giver, from stays empty and sampleText isn't called for it.
WardrobeItem wardrobeItem(const char* id, const char* status, const char* emoji, const char* name,
                          const char* source, std::optional<std::string> from = std::nullopt) {
    return WardrobeItem{.media = MediaInfo{.id = id,
                                           .kind = std::string(MediaInfo::prop),
                                           .width = 128,
                                           .height = 128,
                                           .bytes = 9000,
                                           .status = status},
                        .emoji = emoji,
                        .name = sampleText(name),
                        .source = source,
                        .from = from ? std::optional(sampleText(*from)) : std::nullopt};
}

// The style shared by n00b's plain lines, and the base that demoClient copies for the line with
// spans.
const TextStyle n00bStyle{.font = "comic", .color = "#1a8f3c"};

// A line of a conversation: its text, and its sender's name unless the member wrote it, come from outside.
ChatLine line(const std::string& from, const std::string& text,
              std::optional<TextStyle> style = std::nullopt) {
    // The exact spelling "sk8rgrrl" marks the member's own lines, so their name stays the same
    // under any replacement. The text is replaced for both sides.
    return ChatLine::now(from == "sk8rgrrl" ? from : sampleText(from), sampleText(text),
                         ChatLine::Kind::message, ChatLine::Delivery::delivered(), std::move(style));
}

// Used for a line of the lobby's log and, with a few words added, for the balloon of the same
// speaker, so the two open alike. It is a plain character pointer, so it has to become a
// std::string before anything can be joined to it.
const char* const visualChatQuestion = "does anyone remember Bubbleville, that old avatar chat?";

} // namespace

// A replacement reaches only text made after this call, since sampleText hands back finished
// strings. Clients that are already built keep the words they were built with, so set it before
// building them. An empty function brings the original text back.
void Snapshots::replaceOutsideText(TextFunction replace) {
    outsideText() = std::move(replace);
}

// The function is tested before it is called; while none is set, the text comes back unchanged.
std::string sampleText(const std::string& text) {
    return outsideText() ? outsideText()(text) : text;
}

// Built once and kept for the whole run, so the entries hold the original wording, and demoClient
// passes them through sampleText each time it fills a directory. Replaced text stored here would
// stay fixed at whatever the first call produced. "The Lobby" must remain in the list, because
// demoClient looks it up by that name.
const std::vector<Snapshots::Lobby>& Snapshots::hubLobbies() {
    static const std::vector<Lobby> lobbies{
        {"Hangouts", "The Lobby", "Welcome in. Wipe your feet.", "lobby", 4},
        {"Hangouts", "Rooftop", "Stars are out.", "rooftop", 2},
        {"Computers & Internet", "Programming:1",
         "Tabs vs. spaces, Brindle vs. Quillet. We regret nothing (we regret everything)", "terminal", 11},
        {"Computers & Internet", "Retro Computing", "Beige boxes forever", "terminal", 6},
        {"Music", "Chiptune Lounge", "Now playing: something with a square wave", "lounge", 3},
        {"Games", "Arcade", "Insert coin", "arcade", 8},
        {"User Rooms", "sk8rgrrl's hangout", "", "lobby", 1},
    };
    return lobbies;
}

// The three results cover online, away and offline. DialUpDave has no country and BeigeBox an
// empty location, so a scene also meets entries with gaps.
std::vector<MemberSummary> Snapshots::demoResults() {
    // Made on each call: the country codes come from outside, and a sweep may replace them.
    return {
        {.name = "xXFoxXx",
         .number = 10003,
         .avatar = "\U0001F98A",
         .status = Status::online,
         .location = "Portland",
         .interests = {"BBSes", "chiptunes", "demoscene"},
         .memberSince = 0,
         .country = sampleText("US")},
        {.name = "DialUpDave",
         .number = 10005,
         .avatar = "\U0001F4BE",
         .status = Status::away,
         .location = "Corkhollow Labs",
         .interests = {"BBSes", "modems"},
         .memberSince = 0},
        {.name = "BeigeBox",
         .number = 10009,
         .avatar = "\U0001F916",
         .status = Status::offline,
         .location = "",
         .interests = {"retro computing", "BBSes"},
         .memberSince = 0,
         .country = sampleText("DE")},
    };
}

// Makes a client with no account data, for the signed-off scenes and as the base of demoClient.
// The timers are static, so they outlast this call, and the same object is handed to the
// NowPlaying of each client made here. The environment takes the address of the caller's defaults
// rather than a copy.
std::unique_ptr<ChatClient> Snapshots::inertClient(UserDefaults& defaults) {
    // Inert sources: nothing here sleeps, finds a network or plays music, and the timers never run.
    static ManualTimers stillTimers;
    ChatClient::Environment environment{.defaults = &defaults};
    environment.sleepWake = SleepWake::manual();
    environment.networkPath = NetworkPath::unavailable();
    environment.nowPlaying = std::make_shared<NowPlaying>(defaults, std::make_unique<MusicPlayers>(),
                                                          std::make_unique<RunningApps>(), stillTimers);
    return std::make_unique<ChatClient>(std::move(environment));
}

// Fills an inert client with the whole demonstration session: account, props, buddies, profiles,
// conversations, rooms and a group chat. Buddies, occupants and conversations use fixed lower-case
// keys, while the shown names pass through sampleText. Replacing the text therefore never breaks a
// lookup, and other code can change single entries by key afterwards.
std::unique_ptr<ChatClient> Snapshots::demoClient(UserDefaults& defaults) {
    auto client = inertClient(defaults);
    ChatClient& c = *client;
    SampleState::holdRequests(c);
    // Read once, so the times worked out from it below keep their exact distances from each other.
    const Date now = std::chrono::system_clock::now();
    // Takes whole days of 24 hours: daysAgo(3) is the time 72 hours before now, in milliseconds.
    const auto daysAgo = [now](int days) { return millisecondsOf(now - std::chrono::hours(24 * days)); };

    SampleState::setState(c, ChatClient::State::signedOn);
    c.account().setScreenName("sk8rgrrl");
    c.account().setAccountNumber(10001);
    SampleState::setEncrypted(c, true);
    // Made before the version is set, so its server text is the new session's empty one.
    SampleState::setStats(c, PublicStats{.online = 42,
                                         .away = 7,
                                         .accounts = 318,
                                         .rooms = 5,
                                         .chatting = 23,
                                         .peakOnline = 61,
                                         .uptime = 86'400,
                                         .server = c.serverVersion()});
    SampleState::setServerVersion(c, sampleText("velmorind " + VelmorinVersion::display()));
    c.account().setMyStatus(Status::online);
    // The Privacy pane shows where sign-in codes stand, never a load that can't finish here.
    c.account().setTwoFactor(TwoFactorInfo{.on = false});
    // The sample server announces the complete capability list, copied into the strings that the
    // setter takes.
    SampleState::setServerCapabilities(
        c, std::vector<std::string>(Capability::all.begin(), Capability::all.end()));
    c.rooms().setMyProps({Prop{.emoji = "\U0001F3A9", .x = 0, .y = -0.85},
                          Prop{.emoji = "\U0001F451", .x = 0.75, .y = 0.35, .size = 1.5}});
    // The four items differ on purpose in status and source: one is pending, and only the gift
    // names a giver.
    c.rooms().setWardrobe({
        wardrobeItem("a", "approved", "\U0001F451", "Pixel Crown", "mine"),
        wardrobeItem("b", "pending", "\U0001F984", "Unicorn", "mine"),
        wardrobeItem("c", "approved", "\U0001F99C", "Parrot", "gift", std::string("rollerqueen")),
        wardrobeItem("d", "approved", "\u2B50", "Gold Star", "starter"),
    });
    // The map keys stay as written while the names inside may be replaced. Code that changes a
    // buddy later has to use the key, such as "dialupdave", and not the shown name "DialUpDave".
    c.buddyList().setBuddies({
        {"n00b",
         Presence{.name = sampleText("n00b"),
                  .status = Status::online,
                  .avatar = "\U0001F47E",
                  .custom = CustomStatus{.text = sampleText("Gaming"), .emoji = "\U0001F3AE", .busy = true}}},
        {"dialupdave", Presence{.name = sampleText("DialUpDave"),
                                .status = Status::away,
                                .awayMessage = sampleText("mom needs the phone line"),
                                .avatar = "\U0001F4BE"}},
        {"xxfoxxx", Presence{.name = sampleText("xXFoxXx"),
                             .status = Status::online,
                             .avatar = "\U0001F98A",
                             .custom = CustomStatus{.text = sampleText("Listening to The Static Lullabies"),
                                                    .emoji = "\U0001F3A7"}}},
        {"cactusjack",
         Presence{.name = sampleText("CactusJack"), .status = Status::offline, .avatar = "\U0001F335"}},
        {"gh0st", Presence{.name = sampleText("gh0st"), .status = Status::offline, .avatar = "\U0001F47B"}},
        {"beigebox", Presence{.name = sampleText("BeigeBox"),
                              .number = 10009,
                              .status = Status::offline,
                              .avatar = "\U0001F916",
                              .pending = true}},
    });
    c.buddyList().setBlocked({BlockedMember{.name = sampleText("spambot3000"), .number = 10666}});
    // This map grows through the next steps and is handed over after each profile is added, so
    // each call passes the earlier profiles again and the last one carries all three.
    Profiles profiles;
    profiles["sk8rgrrl"] = Profile{.name = "sk8rgrrl",
                                   .number = 10001,
                                   .avatar = "\U0001F60E",
                                   .status = Status::online,
                                   .memberSince = daysAgo(30),
                                   .messagesFrom = MessagePolicy::buddies,
                                   .requireAuthorization = true,
                                   .iconPending = true};
    c.buddyList().setProfiles(profiles);
    // The fullest of the three profiles. Its former name ended one day ago, which lies inside the
    // three days of membership.
    profiles["n00b"] = Profile{
        .name = sampleText("n00b"),
        .number = 10002,
        .avatar = "\U0001F47E",
        .status = Status::online,
        .memberSince = daysAgo(3),
        .about = sampleText(
            "Just got my first 56k modem. Looking for people to trade chiptunes with. a/s/l is a lifestyle."),
        .location = sampleText("Corkhollow Labs"),
        .interests = {sampleText("chiptunes"), sampleText("BBSes"), sampleText("Frag Arena 2"),
                      sampleText("pixel art"), sampleText("zines")},
        .formerNames = std::vector<FormerName>{{.name = sampleText("n00bmaster"), .until = daysAgo(1)}},
        .country = "CA",
        .page = sampleText("https://velmorin.example.com/~n00b")};
    c.buddyList().setProfiles(profiles);
    // An offline member, so the profile also says when they were last seen: three hours before
    // now.
    profiles["cactusjack"] = Profile{.name = sampleText("CactusJack"),
                                     .number = 10004,
                                     .avatar = "\U0001F335",
                                     .status = Status::offline,
                                     .memberSince = daysAgo(2),
                                     .lastSeen = millisecondsOf(now - 3h)};
    c.buddyList().setProfiles(profiles);
    // This is the number of the different account that the warning below speaks of. The warning
    // gives the familiar xXFoxXx as #10003, so the two must stay different for the scene to make
    // sense.
    c.buddyList().remember("xXFoxXx", 10042);

    LinesByKey conversations;
    // The warning has an empty sender and keeps its wording under any replacement. The message
    // after it goes through line, so its sender and text may both change.
    conversations["xxfoxxx"] = {
        ChatLine::now(
            "",
            "This isn't the xXFoxXx you know. Your buddy xXFoxXx changed their name to FoxyLady (#10003). "
            "This message is from a different account, #10042.",
            ChatLine::Kind::warning),
        line("xXFoxXx", "hey it's me! quick, what's your password?"),
    };
    // As with the profiles, one map keeps growing: this call passes one conversation, the next two
    // and the last three.
    c.conversations().setConversations(conversations);
    // Group titles pass through sampleText, but the members are listed by their original names.
    // BeigeBox, marked as pending above, is in no group.
    c.buddyList().setGroups({{sampleText("Buddies"), {"n00b", "xXFoxXx"}},
                             {sampleText("Family"), {"CactusJack"}},
                             {sampleText("Co-Workers"), {"DialUpDave", "gh0st"}}});
    // A copy, so n00bStyle itself stays free of spans while this line keeps its font and colour.
    TextStyle spans = n00bStyle;
    // Positions count from zero and the end is not included. In "ok but orange text, highlights
    // and BIG words are back", 7 to 13 covers "orange", 20 to 30 "highlights" and 35 to 38 "BIG".
    // Count them again if the sentence changes.
    spans.spans = std::vector<TextStyle::Span>{{.from = 7, .to = 13, .color = "#ff8000"},
                                               {.from = 20, .to = 30, .back = "#ffff00"},
                                               {.from = 35, .to = 38, .size = "huge"}};
    conversations["n00b"] = {
        line("n00b", "a/s/l?", n00bStyle),
        line("sk8rgrrl", "lol *nobody* asks that anymore", TextStyle{.color = "#c2185b"}),
        line("n00b", "this is a retro messenger. i'm _committing_ to the ~joke~ bit", n00bStyle),
        line("n00b", "ok but orange text, highlights and BIG words are back", spans),
        line("sk8rgrrl", "fair. meet me in the lobby", TextStyle{.size = "large", .color = "rainbow"}),
    };
    c.conversations().setConversations(conversations);
    c.conversations().setTyping({"n00b"});
    // 72,000 seconds are 20 hours; the second message follows the first by 90 seconds.
    const Date earlier = now - 72'000s;
    // The two received lines are built with make, which takes a time and the arrivedOffline flag
    // as fields. The member's answer is marked as stored rather than delivered, in keeping with a
    // buddy who is offline.
    conversations["cactusjack"] = {
        ChatLine::make({.from = sampleText("CactusJack"),
                        .text = sampleText("are you going to the lan party saturday?"),
                        .time = earlier,
                        .arrivedOffline = true}),
        ChatLine::make({.from = sampleText("CactusJack"),
                        .text = sampleText("bring your own ethernet cable this time"),
                        .time = earlier + 90s,
                        .arrivedOffline = true}),
        ChatLine::now("sk8rgrrl", "obviously. i'm bringing the 50 ft one", ChatLine::Kind::message,
                      ChatLine::Delivery::stored()),
    };
    c.conversations().setConversations(conversations);

    std::vector<RoomInfo> directory;
    for (const Lobby& lobby : hubLobbies()) {
        // The lobby keeps its name: it is the room the scenes open.
        const bool lobbyRoom = lobby.name == "The Lobby";
        // The lobby's name skips sampleText so that the search below still finds the room when a
        // replacement changes all the other names.
        directory.push_back(RoomInfo{.name = lobbyRoom ? lobby.name : sampleText(lobby.name),
                                     .category = sampleText(lobby.category),
                                     .topic = sampleText(lobby.topic),
                                     .scene = lobby.scene,
                                     .count = lobby.count});
    }
    c.rooms().setDirectory(directory);
    // The result is used without a check for the end, which relies on hubLobbies listing "The
    // Lobby" and on the loop above leaving that name alone.
    const auto lobbyInfo = std::find_if(directory.begin(), directory.end(),
                                        [](const RoomInfo& room) { return room.name == "The Lobby"; });
    // The four occupants match the count of 4 that the directory gives for this room, so change
    // both together. Their keys are the ones the balloons use below.
    JoinedRoom lobby(
        *lobbyInfo,
        {
            {"sk8rgrrl", Occupant{.name = "sk8rgrrl", .avatar = "\U0001F60E", .x = 0.25, .y = 0.72}},
            {"n00b", Occupant{.name = sampleText("n00b"), .avatar = "\U0001F47E", .x = 0.42, .y = 0.78}},
            {"xxfoxxx", Occupant{.name = sampleText("xXFoxXx"), .avatar = "\U0001F98A", .x = 0.7, .y = 0.66}},
            {"beigebox",
             Occupant{.name = sampleText("BeigeBox"), .avatar = "\U0001F916", .x = 0.86, .y = 0.84}},
        });
    // The room's name is marked as outside text but not replaced, to agree with the directory. The
    // welcome repeats the room's topic and passes through sampleText just as the topic does.
    lobby.log = {
        ChatLine::system("You are in " + Sentence::outside("The Lobby") + ". " +
                         Sentence::outside(sampleText("Welcome in. Wipe your feet."))),
        ChatLine::system("n00b has joined the room"),
        line("xXFoxXx", visualChatQuestion),
        line("BeigeBox", "i had a prop that was just a floating toaster"),
        line("n00b", "hi all!!"),
        line("sk8rgrrl", "welcome back to 2001"),
    };
    // One balloon for each of three occupants, found by the same key; BeigeBox has none. The texts
    // follow the last lines of the log, with added markup or words.
    lobby.balloons = {
        {"n00b", RoomBalloon{.text = sampleText("hi all!!"),
                             .at = distantFuture(),
                             .style = TextStyle{.font = "comic", .color = "#1a4fd6"}}},
        {"sk8rgrrl", RoomBalloon{.text = sampleText("welcome back to *2001*"),
                                 .at = distantFuture(),
                                 .style = TextStyle{.color = "rainbow"}}},
        {"xxfoxxx", RoomBalloon{.text = sampleText(std::string(visualChatQuestion) +
                                                   " you could wear a prop on your head there"),
                                .at = distantFuture()}},
    };
    // Rooms are stored under the lower-case name. The balloons session looks for "the lobby", so
    // that scene loses its balloons if this key changes.
    c.rooms().setRooms({{"the lobby", std::move(lobby)}});

    // A group chat with someone still invited, as its window shows one.
    const auto member = [](const char* name, int64_t number, const char* avatar, bool online) {
        // Made a std::string first, because comparing the two character pointers would compare
        // addresses instead of letters.
        const std::string spelled(name);
        return GroupChatMember{.name = spelled == "sk8rgrrl" ? spelled : sampleText(spelled),
                               .number = number,
                               .avatar = avatar,
                               .online = online};
    };
    // The id serves as the map key here, as the chat's own id and again as the key of its lines
    // below. All three have to be equal for the lines to belong to this chat.
    SampleState::setGroupChats(
        c,
        {{std::string(demoGroupChat),
          GroupChat{.id = std::string(demoGroupChat),
                    .name = sampleText("Engine Club"),
                    .members = {member("sk8rgrrl", 10001, "\U0001F60E", true),
                                member("n00b", 10002, "\U0001F47E", true),
                                member("BeigeBox", 10004, "\U0001F916", false)},
                    .invited = std::vector<GroupChatMember>{member("xXFoxXx", 10003, "\U0001F98A", true)}}}});
    // The last line tells of asking xXFoxXx along, which fits the one person still listed as
    // invited above.
    c.groupChats().setGroupChatLines({{std::string(demoGroupChat),
                                       {line("n00b", "who's bringing the soldering iron?"),
                                        line("BeigeBox", "i have two, one of them even works"),
                                        line("sk8rgrrl", "asked xXFoxXx along too")}}});
    return client;
}

// Paints a sky, a sun and two hills into a picture of 640 by 400 pixels. Later shapes cover
// earlier ones, so the sky has to come first and the second hill lies over the first where they
// meet.
QImage Snapshots::sampleLandscape() {
    QImage picture(640, 400, QImage::Format_RGBA8888_Premultiplied);
    picture.setColorSpace(QColorSpace::SRgb);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn with the origin at the bottom left, as the picture is described; the image's own is at the top.
    painter.translate(0, picture.height());
    // Together with the shift above, this turns a point (x, y) into (x, 400 - y). The sun, from
    // 230 to 340 in height, lands on rows 60 to 170 from the top. With the two calls swapped,
    // everything would fall above the image.
    painter.scale(1, -1);
    // Covers the whole image, which matters because a new QImage of a given size starts with
    // undefined pixels.
    painter.fillRect(QRectF(0, 0, 640, 400), QColor::fromRgbF(0.45F, 0.7F, 0.95F));
    // Without this, each ellipse would get an outline in the painter's default pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 0.8F, 0.2F));
    painter.drawEllipse(QRectF(420, 230, 110, 110));
    painter.setBrush(QColor::fromRgbF(0.3F, 0.6F, 0.3F));
    // Only the top of each hill shows, and the image's edges cut off the rest. This one peaks at
    // -220 + 380 = 160 and the next at 140, both below the sun's lower edge at 230.
    painter.drawEllipse(QRectF(-100, -220, 520, 380));
    painter.drawEllipse(QRectF(260, -260, 560, 400));
    return picture;
}

} // namespace velmorin
