// Room directory entries, statistics, invites and the records of a room's scene.
#include "protocol/records/rooms/backdrops.hpp"
#include "protocol/records/rooms/member_invite.hpp"
#include "protocol/records/rooms/occupant.hpp"
#include "protocol/records/rooms/public_stats.hpp"
#include "protocol/records/rooms/room_info.hpp"
#include "protocol/records/rooms/room_people.hpp"
#include "protocol/records/rooms/wardrobe_item.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmorin {
namespace {

// Checks how the room records behave as JSON and as values. The macro lines turn literals into
// tests that decode, encode and decode again; the TEST blocks then cover what a round trip can't
// show: edges and NaN, absent against empty, id() against ==, and input that must be refused.
// Literals go through nlohmann::json::parse before decodeRecord, so spacing and key order in them
// carry no meaning. The tests share no state and need no order.
VELMORIN_ROUND_TRIP(
    RoomInfo, R"json({"name":"Lobby","category":"Member Rooms","topic":"Hi","scene":"lobby","count":3})json");
// The false, zero and empty values matter here: an encoder that dropped "backdropPending":false or
// "topic":"" would produce JSON unequal to the literal. The test's name joins the type and
// __LINE__, which lets RoomInfo appear twice.
VELMORIN_ROUND_TRIP(RoomInfo, R"json({"name":"Den","category":"Games","topic":"","scene":"arcade","count":0,
    "owner":"ada","ownerNumber":7,"locked":true,"doors":[{"id":"d1","x":0.25,"y":0.5,"width":0.25,"height":0.125,
    "target":"Lobby","label":"Out"}],"canEdit":true,"backdrop":"b1","backdropURL":"https://cdn.example/b1.jpg",
    "backdropPending":false,"pinned":true,"hidden":false,"overflowOf":"Den 1"})json");
// peakAt ends in .25, which a double holds exactly, so it can be compared for equality after the
// trip.
VELMORIN_ROUND_TRIP(PublicStats,
                    R"json({"online":10,"away":2,"accounts":500,"rooms":4,"chatting":6,"peakOnline":90,
    "peakAt":1700000000.25,"uptime":3600,"server":"2.1.0","inviteOnly":true,"minimumAge":16})json");
VELMORIN_ROUND_TRIP(MemberInvite,
                    R"json({"code":"ABC","createdAt":1,"expiresAt":2,"status":"paused","usedBy":"bo",
    "link":"https://example.net/join/ABC"})json");
VELMORIN_ROUND_TRIP(Occupant,
                    R"json({"name":"ada","avatar":"🦊","x":0.5,"y":1,"props":[{"emoji":"🎩","x":0,
    "y":-0.85,"media":"p1","url":"https://cdn.example/p1.png","size":1.5,"covers":false,"animated":true}],
    "icon":"https://cdn.example/i.png","newMember":true})json");
// With no label given, the encoder has to leave the key out; writing null would make the two sides
// differ.
VELMORIN_ROUND_TRIP(Door, R"json({"id":"d","x":0,"y":0,"width":1,"height":1,"target":"Lobby"})json");
VELMORIN_ROUND_TRIP(Prop, R"json({"emoji":"🌂","x":0.75,"y":0.35})json");
VELMORIN_ROUND_TRIP(WardrobeItem, R"json({"media":{"id":"p1","kind":"prop","width":128,"height":128,"bytes":9,
    "status":"approved","url":"https://cdn.example/p1.png"},"emoji":"🎩","name":"Top hat","source":"starter",
    "from":"bo"})json");
// An empty coOwners must still be written as [], because a missing key counts as a difference.
VELMORIN_ROUND_TRIP(RoomPeople,
                    R"json({"coOwners":[],"allowed":["bo"],"removed":{"troll":17,"spam":18}})json");

// The door spans x 0.25 to 0.5 and y 0.5 to 0.625, both ends inside. These numbers are exact in
// binary, so (0.5, 0.625) tests the corner itself without rounding; x 0.5000001 is already out,
// and so is y 0.626.
TEST(RoomRecords, DoorContainsItsEdges) {
    const Door door{.id = "d", .x = 0.25, .y = 0.5, .width = 0.25, .height = 0.125, .target = "Lobby"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x;
        double y;
        bool on;
    } points[] = {
        {0.25, 0.5, true},  {0.5, 0.625, true},  {0.375, 0.5625, true}, {0.5000001, 0.6, false},
        {0.24, 0.6, false}, {0.3, 0.626, false}, {nan, 0.55, false},    {0.3, nan, false},
    };
    for (const auto& p : points) {
        EXPECT_EQ(door.contains(p.x, p.y), p.on) << p.x << "," << p.y;
    }
    // With width and height left out the door shrinks to a point: its own position is still
    // inside, and a y larger by 0.0000001 is not.
    const Door point{.id = "p", .x = 0.5, .y = 0.5, .target = "Lobby"};
    EXPECT_TRUE(point.contains(0.5, 0.5));
    EXPECT_FALSE(point.contains(0.5, 0.5000001));
    // (0.3, 0.55) lies in the intact door, so only the NaN width can turn the answer to false.
    // Comparisons with NaN are false, which means a test phrased as "not outside" would let the
    // point in.
    Door broken = door;
    broken.width = nan;
    EXPECT_FALSE(broken.contains(0.3, 0.55));
}

TEST(RoomRecords, AbsentDiffersFromEmptyAndIdentityIsNotEquality) {
    const auto bare = decodeRecord<RoomInfo>(nlohmann::json::parse(
        R"json({"name":"Den","category":"c","topic":"t","scene":"lobby","count":1})json"));
    RoomInfo empty = bare;
    // An empty list is a present value, and == has to tell it from no list at all.
    empty.doors = std::vector<Door>{};
    EXPECT_FALSE(bare.doors.has_value());
    EXPECT_FALSE(bare == empty);

    // Counts 1 and 2 make the records unequal while id() stays the same, so code looking for
    // changes must use ==, not id().
    RoomInfo busier = bare;
    busier.count = 2;
    EXPECT_EQ(busier.id(), bare.id());
    EXPECT_FALSE(busier == bare);

    // The first ten fields build a room positionally; the rest start absent.
    const RoomInfo positional{"Den", "c", "t", "lobby", 1, "ada", 7, true, std::vector<Door>{}, false};
    EXPECT_FALSE(positional.backdrop.has_value() || positional.overflowOf.has_value());

    const Occupant a{.name = "ada", .avatar = "x"};
    const Occupant b{.name = "ada", .avatar = "y", .x = 1};
    EXPECT_EQ(a.id(), b.id());

    // The item has no id key of its own: id() gives "p1", the id of its media, so a new name
    // leaves it unchanged.
    const auto item = decodeRecord<WardrobeItem>(nlohmann::json::parse(
        R"json({"media":{"id":"p1","kind":"prop","width":1,"height":1,"bytes":1,"status":"pending"},"emoji":"🎩",
        "name":"Hat","source":"upload"})json"));
    WardrobeItem renamed = item;
    renamed.name = "Cap";
    EXPECT_EQ(item.id(), "p1");
    EXPECT_EQ(renamed.id(), item.id());
    EXPECT_FALSE(renamed == item);
}

TEST(RoomRecords, StatisticsAndInvites) {
    const auto stats = decodeRecord<PublicStats>(nlohmann::json::parse(
        R"json({"online":1,"away":0,"accounts":2,"rooms":0,"chatting":0,"peakOnline":5,"peakAt":1700000000.5,
        "uptime":9,"server":"1.0"})json"));
    // Stops the test here if peakAt is absent, since the next line dereferences it.
    ASSERT_TRUE(stats.peakAt);
    EXPECT_DOUBLE_EQ(*stats.peakAt, 1700000000.5);
    EXPECT_FALSE(stats.inviteOnly || stats.minimumAge);
    // Leaves out server and peakAt, which the literal above had; decoding must throw instead of
    // filling in a default.
    EXPECT_THROW(
        decodeRecord<PublicStats>(nlohmann::json::parse(
            R"json({"online":1,"away":0,"accounts":2,"rooms":0,"chatting":0,"peakOnline":5,"uptime":9})json")),
        DecodeError);

    // Checked while compiling, so changing one of these constants breaks the build before a test
    // runs.
    static_assert(RoomInfo::memberRooms == "Member Rooms" && RoomInfo::maximumOwned == 3);
    static_assert(RoomInfo::topicRoomMinimumAge == 7);
    static_assert(MemberInvite::monthlyAllowance == 3 && MemberInvite::lifetimeDays == 30);
}

TEST(RoomRecords, PropsCarryWhatTheServerSets) {
    const Prop built{.emoji = "🎩", .x = 0, .y = -0.85, .media = "p1"};
    const auto encoded = encodeRecord(built);
    EXPECT_FALSE(encoded.contains("animated"));
    EXPECT_FALSE(encoded.contains("size"));
    // Both ends of the range, 0.5 and 2.0, belong to it.
    EXPECT_TRUE(Prop::sizes.contains(0.5) && Prop::sizes.contains(2.0));
    EXPECT_FALSE(Prop::sizes.contains(2.0000001) || Prop::sizes.contains(0.49));
    // Values outside the limits are held without complaint.
    const auto big =
        decodeRecord<Prop>(nlohmann::json::parse(R"json({"emoji":"x","x":9,"y":9,"size":3})json"));
    // Size 3 is above the 2.0 that Prop::sizes allows, yet decodeRecord keeps it; code that needs
    // the limit has to ask the range itself.
    EXPECT_EQ(big.size, 3.0);
}

TEST(RoomRecords, RoomPeopleNeedsEveryList) {
    // A missing list and a null one are both refused, so neither can pass for an empty list.
    for (const char* json : {R"json({"coOwners":[],"allowed":[]})json",
                             R"json({"coOwners":[],"allowed":[],"removed":null})json"}) {
        EXPECT_THROW(decodeRecord<RoomPeople>(nlohmann::json::parse(json)), DecodeError) << json;
    }
    // The same content with its keys in another order must give equal records and equal hashes, as
    // unordered containers require.
    const auto a = decodeRecord<RoomPeople>(
        nlohmann::json::parse(R"json({"coOwners":[],"allowed":[],"removed":{"a":1,"b":2}})json"));
    const auto b = decodeRecord<RoomPeople>(
        nlohmann::json::parse(R"json({"removed":{"b":2,"a":1},"allowed":[],"coOwners":[]})json"));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(std::hash<RoomPeople>{}(a), std::hash<RoomPeople>{}(b));
}

TEST(RoomRecords, Backdrops) {
    EXPECT_EQ(Backdrops::all.size(), 5u);
    EXPECT_EQ(Backdrops::all.front(), "lobby");
    EXPECT_EQ(Backdrops::all.back(), "arcade");
}

} // namespace
} // namespace velmorin
