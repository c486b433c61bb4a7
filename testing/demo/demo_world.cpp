#include "testing/demo/demo_world.hpp"

#include "protocol/wire/server_message.hpp"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <vector>

namespace velmorin::testing {
namespace {

constexpr int64_t dayMs = 86'400'000;

struct Resident {
    const char* name;
    const char* avatar;
    Status status;
    const char* message; // the away message or custom status
    const char* about;
    const char* location;
    const char* country;
    std::vector<std::string> interests;
    int64_t daysAMember;
    std::string (*answer)(const std::string& text);
};

const std::vector<Resident>& residents() {
    static const std::vector<Resident> all{
        {"Ada",
         "\U0001F9EE",
         Status::online,
         nullptr,
         "Poetical scientist. Ask me about engines.",
         "London",
         "GB",
         {"Mathematics", "Engines", "Poetry"},
         900,
         [](const std::string& text) { return "You said \"" + text + "\". Noted in my engine."; }},
        {"Grace",
         "\U0001F41B",
         Status::away,
         "At a conference, back on Monday.",
         "I find bugs, and I keep them.",
         "Arlington",
         "US",
         {"Compilers", "Sailing", "Debugging"},
         700,
         [](const std::string&) { return std::string("Found a bug? Tell me everything."); }},
        {"Linus",
         "\U0001F427",
         Status::away,
         "Busy: reviewing patches",
         "Talk is cheap.",
         "Portland",
         "FI",
         {"Kernels", "Diving", "Git"},
         650,
         [](const std::string& text) { return std::to_string(text.size()) + " bytes. Ship it."; }},
        {"Hedy",
         "\U0001F4E1",
         Status::online,
         nullptr,
         "Films by day, frequency hopping by night.",
         "Vienna",
         "AT",
         {"Film", "Radio", "Inventing"},
         40,
         [](const std::string&) { return std::string("Shall we hop to another channel?"); }},
        {"Alan",
         "\U0001F9E9",
         Status::online,
         nullptr,
         "Can machines think? Let's find out.",
         "Manchester",
         "GB",
         {"Puzzles", "Running", "Chess"},
         3,
         [](const std::string&) { return std::string("An interesting question. Let me compute."); }},
        // A session of her own answers for her, end to end (encrypted_resident.hpp).
        {DemoWorld::encryptedName,
         "\U0001F510",
         Status::online,
         nullptr,
         "I only talk in sealed envelopes. Check our safety number.",
         "Bletchley",
         "GB",
         {"Ciphers", "Crosswords", "Botany"},
         120,
         nullptr},
    };
    return all;
}

// What Hedy offers the member to wear in the lobby, in turn.
constexpr std::array gifts{"\U0001F388", "\U0001F339", "\u2615", "\U0001F3A9"};
// How often, in steps, Hedy offers again while the member stays in the lobby.
constexpr int64_t offerEvery = 15;

// What the residents say now and then in the rooms, in turn.
constexpr std::array remarks{"Anyone tried the new skins?", "Nice backdrop in here.", "Brb, coffee.",
                             "Who's up for a game later?", "Hello, everyone!"};

std::string freshPassword() {
    static constexpr char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string password;
    for (int i = 0; i < 12; ++i) {
        password += letters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof letters - 1))];
    }
    return password;
}

} // namespace

LoopbackServer::Options DemoWorld::options() {
    LoopbackServer::Options options;
    options.tls = TestCertificates::selfSigned("localhost");
    for (const char* capability :
         {"imHistory", "rooms", "scenes", "profiles", "directory", "buzz", "richText", "customStatus",
          "topicRooms", "groupChats", "apps", "challenges", "appearance", "e2e", "media"}) {
        options.capabilities->push_back(capability);
    }
    // The encrypted resident signs on over loopback without TLS of her own.
    options.plainAlongside = true;
    options.motd =
        "Welcome to the Velmorin demo. Ada, Grace, Linus, Hedy and Alan are around; Joan answers end to end.";
    options.software = "velmorin-test-server";
    return options;
}

DemoWorld::DemoWorld(LoopbackServer::Options options, int stepMs, QObject* parent)
    : QObject(parent), identity_(options.tls), web_(webServer(identity_, 0)),
      server_(std::make_unique<LoopbackServer>(std::move(options))), operatorPassword_(freshPassword()),
      outsidePassword_(freshPassword()), encryptedPassword_(freshPassword()) {
    answerPages(*web_);
    addResidents();
    addRooms();
    addOperatorDesk();
    // The outside networks: an account to add in Settings, with the residents as its buddies.
    oscar_.start();
    toc_.start();
    // Its buddies are there and answer each IM. Ada quotes it back as it came, in the network's own
    // markup, so that it reads as the member wrote it.
    oscar_.addAccount(outsideName, outsidePassword_, {{"Buddies", {"Ada", "Grace"}}});
    toc_.addAccount(outsideName, outsidePassword_, {{"Buddies", {"Ada", "Grace"}}});
    const auto ada = [](const std::string& text) { return "Your IM reached the outside network: " + text; };
    const auto grace = [](const std::string&) {
        return std::string("Still at the conference, but I read you.");
    };
    oscar_.addAnsweringBuddy("Ada", ada);
    toc_.addAnsweringBuddy("Ada", ada);
    oscar_.addAnsweringBuddy("Grace", grace);
    toc_.addAnsweringBuddy("Grace", grace);
    connect(&timer_, &QTimer::timeout, this, &DemoWorld::step);
    timer_.start(stepMs);
}

void DemoWorld::addResidents() {
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    LoopbackServer::Account& member = server_->addAccount(memberName, memberPassword);
    for (const Resident& resident : residents()) {
        const bool answersOnItsOwn = resident.answer == nullptr;
        LoopbackServer::Account& account =
            server_->addAccount(resident.name, answersOnItsOwn ? encryptedPassword_ : freshPassword());
        account.avatar = resident.avatar;
        if (!answersOnItsOwn) {
            account.answers = resident.answer;
        }
        account.status = resident.status;
        if (resident.message != nullptr) {
            account.awayMessage = resident.message;
        }
        // The server fills every profile's join date in from the account's.
        account.memberSince = now - resident.daysAMember * dayMs;
        account.profile = Profile{.about = resident.about,
                                  .location = resident.location,
                                  .interests = resident.interests,
                                  .randomChat = true,
                                  .country = std::string(resident.country)};
        member.buddies.push_back(resident.name);
    }
    // A newcomer: the first sign-on takes them to the Lobby and offers interests for their profile.
    member.profile = Profile{.about = "Trying Velmorin out."};
    member.firstSignOn = std::vector<std::string>{"Chatting", "Games", "Music", "Science", "Films", "Travel"};
    // A game and a record against Alan, for the challenge and the head-to-head row.
    server_->apps().apps = std::vector<AppInfo>{AppInfo{
        .id = "chess",
        .name = "Chess Club",
        .url = appPage().toString().toStdString(),
        .games =
            std::vector<AppGame>{{.id = "blitz", .name = "Blitz", .emoji = "\u265F\uFE0F", .rated = true}}}};
    server_->apps().setRecords(
        memberName, "Alan",
        {{.app = "chess",
          .games = {{.game = "blitz", .name = "Blitz", .wins = 3, .draws = 1, .losses = 2}}}});
    // The demo runs no game tables: an accepted challenge says so instead of opening a page that isn't there.
    // The client ends the line this message is part of with its own full stop.
    server_->apps().noTables = "the demo world has no game tables, so this game can't start";
    server_->apps().setRecords(
        "Alan", memberName,
        {{.app = "chess",
          .games = {{.game = "blitz", .name = "Blitz", .wins = 2, .draws = 1, .losses = 3}}}});
}

void DemoWorld::addRooms() {
    server_->setTopicCategories({"Chat", "Tech", "Games"});
    LoopbackServer::Room& lobby = server_->addRoom("The Lobby", "Chat", "Say hello");
    LoopbackServer::Room& workshop = server_->addRoom("Workshop", "Tech", "Engines, kernels and compilers");
    LoopbackServer::Room& arcade = server_->addRoom("Arcade", "Games", "Challenges welcome");
    // Members made these two; the Lobby is the server's own.
    workshop.info.owner = "Linus";
    workshop.info.ownerNumber = server_->account("Linus")->number;
    arcade.info.owner = "Alan";
    arcade.info.ownerNumber = server_->account("Alan")->number;
    workshop.info.scene = "terminal";
    arcade.info.scene = "arcade";
    lobby.info.scene = "lounge";
    // A door from the lobby to the workshop and back.
    lobby.info.doors = std::vector<Door>{{.id = "workshop",
                                          .x = 0.82,
                                          .y = 0.3,
                                          .width = 0.12,
                                          .height = 0.3,
                                          .target = "Workshop",
                                          .label = std::string("Workshop")}};
    workshop.info.doors = std::vector<Door>{{.id = "lobby",
                                             .x = 0.06,
                                             .y = 0.3,
                                             .width = 0.12,
                                             .height = 0.3,
                                             .target = "The Lobby",
                                             .label = std::string("Lobby")}};
    // Every resident stands and walks clear of the spot where a member steps in (LoopbackServer::entryX, Y).
    server_->residentEnters("The Lobby", "Ada", 0.3, 0.6);
    server_->residentEnters("The Lobby", "Hedy", 0.66, 0.7);
    server_->residentEnters("Workshop", "Linus", 0.3, 0.68);
    server_->residentEnters("Arcade", "Alan", 0.4, 0.75);
}

void DemoWorld::step() {
    ++steps_;
    if (!greeted_ && server_->isSignedOn(memberName) && server_->account(memberName) != nullptr) {
        greeted_ = true;
        greet();
    }
    offerProp();
    // Bounded and quiet: one small thing a step, in turn.
    switch (steps_ % 4) {
    case 0:
        server_->residentSays("The Lobby", steps_ % 8 == 0 ? "Ada" : "Hedy",
                              remarks[static_cast<std::size_t>(steps_ / 4) % remarks.size()]);
        break;
    case 1:
        server_->residentMoves("The Lobby", "Hedy", 0.62 + 0.04 * static_cast<double>(steps_ % 5), 0.7);
        break;
    case 2:
        // Grace drops into the workshop and leaves again.
        if (steps_ % 8 == 2) {
            server_->residentEnters("Workshop", "Grace", 0.7, 0.6);
            server_->residentSays("Workshop", "Grace", "Anyone seen my moth?");
        } else {
            server_->residentLeaves("Workshop", "Grace");
        }
        break;
    default:
        server_->residentMoves("Arcade", "Alan", 0.3 + 0.1 * static_cast<double>(steps_ % 5), 0.75);
        break;
    }
}

void DemoWorld::offerProp() {
    const LoopbackServer::Room* lobby = server_->room("The Lobby");
    const bool inLobby = lobby != nullptr && std::ranges::any_of(lobby->occupants, [](const Occupant& one) {
                             return one.name == memberName;
                         });
    // A step after the member steps in, then now and then while they stay.
    if (inLobby && (memberInLobbySince_ < 0 || (steps_ - memberInLobbySince_) % offerEvery == 0)) {
        const char* gift =
            gifts[static_cast<std::size_t>(propsOffered_ % static_cast<int64_t>(gifts.size()))];
        if (server_->residentOffersProp("The Lobby", "Hedy", memberName, gift)) {
            ++propsOffered_;
        }
    }
    memberInLobbySince_ = !inLobby ? -1 : memberInLobbySince_ < 0 ? steps_ : memberInLobbySince_;
}

void DemoWorld::greet() {
    const std::string chat = server_->residentStartsGroupChat("Ada", "Engine Club", {"Hedy", memberName});
    server_->residentPosts(chat, "Ada", "Welcome to the Engine Club! Say hello.");
    const int64_t expiresAt = QDateTime::currentMSecsSinceEpoch() + server_->apps().challengeMilliseconds;
    const std::string id = "challenge-demo";
    server_->apps().challenges[id] = {"Alan", memberName, "chess", "blitz"};
    server_->send(memberName, server::Challenged{.id = id,
                                                 .from = "Alan",
                                                 .fromNumber = server_->account("Alan")->number,
                                                 .app = "chess",
                                                 .game = "blitz",
                                                 .gameName = "Blitz",
                                                 .expiresAt = expiresAt,
                                                 .rated = true});
}

} // namespace velmorin::testing
