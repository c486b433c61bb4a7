// Props: wearing them at once, offers and their answers, and the wardrobe.
#include "clientkit/session/records/prop_spot.hpp"
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin {
namespace {

using testing::RequestTest;

// Leaves `media` and `url` unset, so an expected prop built here equals a worn one only if that
// one carries no picture either.
Prop at(std::string emoji, double x, double y) {
    return Prop{.emoji = std::move(emoji), .x = x, .y = y};
}

// Turns a named spot into its coordinates, so the tables below can mix spots with plain numbers. A
// prop holds only x and y; the spot itself is not kept.
Prop at(std::string emoji, PropSpot spot) {
    return at(std::move(emoji), PropSpots::x(spot), PropSpots::y(spot));
}

// Only the id and the emoji vary, so two items made from the same arguments compare equal. The
// fixed address is the one the worn prop is expected to show once a picture offer has been
// accepted.
WardrobeItem item(std::string id, std::string emoji) {
    return WardrobeItem{
        .media = MediaInfo{.id = std::move(id), .status = "approved", .url = "https://media.example/p.png"},
        .emoji = std::move(emoji),
        .name = "Hat",
        .source = "gift"};
}

// A call makes a new id, so two offers of the same emoji are still different offers, while a
// copied offer shares its id. The tests use copies to get duplicates. Without `media` it is a
// plain emoji offer; with it, a picture offer.
PropOffer offer(std::string emoji, std::optional<WardrobeItem> media = std::nullopt) {
    return PropOffer{.id = QUuid::createUuid(),
                     .room = "Lobby",
                     .from = "Moss",
                     .emoji = std::move(emoji),
                     .media = std::move(media)};
}

// Occupants are keyed by the lowercased name while `name` keeps its spelling: "Ada" is found under
// "ada". Props start out unset, which is not the same as an empty list.
JoinedRoom roomWith(const std::string& name, const std::vector<std::string>& people) {
    std::map<std::string, Occupant> occupants;
    for (const std::string& person : people) {
        occupants[unicode::lowercased(person)] = Occupant{.name = person, .avatar = "\U0001F642"};
    }
    return JoinedRoom(RoomInfo{.name = name}, std::move(occupants));
}

// The server never answers here, so what the rooms show must come from the client's own update at
// the moment of the call. Ada is the signed-on member; Moss stands in both rooms to show that
// nobody else is touched.
TEST_F(RequestTest, WornPropsShowOnTheMembersAvatarInEveryRoomAtOnce) {
    client->rooms().setRooms(
        {{"lobby", roomWith("Lobby", {"Ada", "Moss"})}, {"den", roomWith("Den", {"Moss"})}});
    const std::vector<Prop> props{at("\U0001F3A9", PropSpot::head)};
    client->rooms().setProps(props);
    EXPECT_EQ(client->rooms().myProps(), props);
    EXPECT_EQ(client->rooms().rooms().at("lobby").occupants.at("ada").props, props);
    EXPECT_FALSE(client->rooms().rooms().at("lobby").occupants.at("moss").props);
    EXPECT_FALSE(client->rooms().rooms().at("den").occupants.at("moss").props);
    // No tag means the client does not wait for an answer to this message.
    const auto [message, tag] = sent<client::SetProps>();
    EXPECT_EQ(message.props, props);
    EXPECT_FALSE(tag);

    // The number passed to `sent` picks the nth message of that type, counted from one, so 2 is
    // the message that takes the props off.
    client->rooms().setProps({});
    EXPECT_TRUE(sent<client::SetProps>(2).first.props.empty());
    // The occupant must now hold an empty list. An unset optional would not equal it, so merely
    // clearing the field would fail here.
    EXPECT_EQ(client->rooms().rooms().at("lobby").occupants.at("ada").props, std::vector<Prop>{});
}

// The free spot is looked up among the props worn at that moment. If three or more are worn the
// last one is then dropped, and the new prop goes to the end of the list.
TEST_F(RequestTest, AKeptEmojiOfferIsWornAtTheFirstFreeSpot) {
    struct Case {
        const char* what;
        std::vector<Prop> worn;
        std::vector<Prop> after;
    };
    // In the fourth case the head is taken by "c", so the face is picked; dropping "c" first would
    // have freed the head instead. With all five spots taken the new prop falls back to the right
    // hand, on top of "d", and only "e" comes off. A prop at x 0.1 does not occupy the head at x
    // 0, so the comparison is by position.
    const Case cases[] = {
        {"nothing worn", {}, {at("*", 0, -0.85)}},
        {"head and face taken",
         {at("a", PropSpot::head), at("b", PropSpot::face)},
         {at("a", PropSpot::head), at("b", PropSpot::face), at("*", -0.75, 0.35)}},
        {"three worn",
         {at("a", PropSpot::head), at("b", PropSpot::face), at("c", PropSpot::leftHand)},
         {at("a", PropSpot::head), at("b", PropSpot::face), at("*", PropSpot::rightHand)}},
        {"the free spot is chosen before the last comes off",
         {at("a", PropSpot::floating), at("b", PropSpot::rightHand), at("c", PropSpot::head)},
         {at("a", PropSpot::floating), at("b", PropSpot::rightHand), at("*", PropSpot::face)}},
        {"no spot free",
         {at("a", PropSpot::head), at("b", PropSpot::face), at("c", PropSpot::leftHand),
          at("d", PropSpot::rightHand), at("e", PropSpot::floating)},
         {at("a", PropSpot::head), at("b", PropSpot::face), at("c", PropSpot::leftHand),
          at("d", PropSpot::rightHand), at("*", PropSpot::rightHand)}},
        {"dragged off the head", {at("a", 0.1, -0.85)}, {at("a", 0.1, -0.85), at("*", PropSpot::head)}},
    };
    // One client serves the whole table, so its messages add up; the counter picks the one that
    // belongs to the current case.
    std::size_t sets = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Puts the worn props in place without sending anything. Otherwise the count of `SetProps`
        // below would be off.
        client->rooms().setMyProps(test.worn);
        const PropOffer kept = offer("*");
        const PropOffer other = offer("+");
        // The accepted offer is listed twice. Accepting goes by id and must remove both copies,
        // leaving only the other one.
        client->rooms().setPropOffers({kept, other, kept});
        client->rooms().acceptProp(kept.id);
        EXPECT_EQ(client->rooms().myProps(), test.after);
        ASSERT_EQ(client->rooms().propOffers().size(), 1U);
        EXPECT_EQ(client->rooms().propOffers()[0].id, other.id);
        EXPECT_EQ(sent<client::SetProps>(++sets).first.props, test.after);
    }
    // An emoji offer is settled on the client: the server hears only of the new props, not of the
    // acceptance.
    EXPECT_EQ(count<client::AcceptProp>(), 0U);
}

// Unlike an emoji, a picture is worn only when the answer with the wardrobe arrives. The offer
// itself disappears as soon as it is accepted.
TEST_F(RequestTest, AKeptPictureOfferGoesThroughTheServerFirst) {
    client->rooms().setRooms({{"lobby", roomWith("Lobby", {"Ada"})}});
    const PropOffer hat = offer("\U0001F3A9", item("m1", "\U0001F3A9"));
    client->rooms().setPropOffers({hat});
    client->rooms().acceptProp(hat.id);
    EXPECT_TRUE(client->rooms().propOffers().empty());
    const auto [accept, tag] = sent<client::AcceptProp>();
    EXPECT_EQ(accept.from, "Moss");
    EXPECT_EQ(accept.media, "m1");
    // Still nothing worn, because the request has been sent but not answered.
    EXPECT_TRUE(client->rooms().myProps().empty());

    const std::vector<WardrobeItem> wardrobe{item("m1", "\U0001F3A9")};
    answer(server::Wardrobe{.items = wardrobe}, *tag);
    EXPECT_EQ(client->rooms().wardrobe(), wardrobe);
    // The prop takes the first free spot, the head at (0, -0.85), and carries the picture's id and
    // address besides the emoji.
    EXPECT_EQ(client->rooms().myProps(), (std::vector<Prop>{Prop{.emoji = "\U0001F3A9",
                                                                 .x = 0,
                                                                 .y = -0.85,
                                                                 .media = "m1",
                                                                 .url = "https://media.example/p.png"}}));

    // A refusal is a line in the room of the offer; the offer stays gone.
    const PropOffer cape = offer("\U0001F9E3", item("m2", "\U0001F9E3"));
    client->rooms().setPropOffers({cape});
    client->rooms().acceptProp(cape.id);
    answer(server::Error{.message = "That prop is gone."}, tagOf<client::AcceptProp>(2));
    EXPECT_EQ(client->rooms().rooms().at("lobby").log.back().text, "That prop is gone.");
    EXPECT_TRUE(client->rooms().propOffers().empty());
    // The one prop left is the hat from before; the refused cape was not added.
    EXPECT_EQ(client->rooms().myProps().size(), 1U);
    // The refusal has been shown in the room, so it must not also turn up as the session's error.
    EXPECT_FALSE(client->lastError());
}

// Declining is purely local and removes all copies of the offer. An id that matches no offer
// leaves the list, the worn props and the server alone.
TEST_F(RequestTest, DecliningOrAnUnknownOfferSendsNothing) {
    const PropOffer first = offer("a");
    const PropOffer second = offer("b");
    client->rooms().setPropOffers({first, second, first});
    client->rooms().declineProp(first.id);
    ASSERT_EQ(client->rooms().propOffers().size(), 1U);
    EXPECT_EQ(client->rooms().propOffers()[0].id, second.id);
    client->rooms().acceptProp(QUuid::createUuid());
    EXPECT_EQ(client->rooms().propOffers().size(), 1U);
    EXPECT_TRUE(client->rooms().myProps().empty());
    EXPECT_EQ(count<client::SetProps>(), 0U);
    EXPECT_EQ(count<client::AcceptProp>(), 0U);

    // The arguments are emoji, picture, recipient and room, in that order. The last two are both
    // strings, so swapping them would still compile.
    client->rooms().offerProp("\U0001F338", std::nullopt, "Moss", "Lobby");
    const auto [offered, tag] = sent<client::OfferProp>();
    EXPECT_EQ(offered.room, "Lobby");
    EXPECT_EQ(offered.to, "Moss");
    EXPECT_EQ(offered.emoji, "\U0001F338");
    EXPECT_FALSE(offered.media);
    EXPECT_FALSE(tag);
}

// Saving hands its outcome to the callback, while a refused removal ends up in `lastError`. In
// both cases a `Wardrobe` answer replaces the whole list.
TEST_F(RequestTest, TheWardrobeFollowsSavesAndRemovals) {
    std::vector<std::optional<std::string>> saves;
    // Sends the same request each time, so the three saves differ only in their answers: accepted,
    // refused, and answered with the wrong case.
    auto save = [&] {
        client->rooms().saveProp("m1", "\u2B50", "Star",
                                 [&](const testing::RefusalText& error) { saves.push_back(error); });
    };
    save();
    const auto message = sent<client::SaveProp>().first;
    EXPECT_EQ(message.media, "m1");
    EXPECT_EQ(message.emoji, "\u2B50");
    EXPECT_EQ(message.name, "Star");
    const std::vector<WardrobeItem> one{item("m1", "\u2B50")};
    answer(server::Wardrobe{.items = one}, tagOf<client::SaveProp>());
    EXPECT_EQ(client->rooms().wardrobe(), one);
    save();
    answer(server::Error{.message = "Your wardrobe is full."}, tagOf<client::SaveProp>(2));
    save();
    // An answer of another case ends the save with the session's sentence.
    answer(server::Ok{}, tagOf<client::SaveProp>(3));
    // An empty optional stands for success. `Ok` counts as a failure here, since a save needs the
    // new wardrobe back.
    EXPECT_EQ(saves,
              (std::vector<std::optional<std::string>>{std::nullopt, "Your wardrobe is full.",
                                                       std::string(ChatClient::unreadableAnswerText)}));
    EXPECT_FALSE(client->lastError());

    client->rooms().removeProp("m1");
    EXPECT_EQ(sent<client::RemoveProp>().first.media, "m1");
    answer(server::Wardrobe{}, tagOf<client::RemoveProp>());
    EXPECT_TRUE(client->rooms().wardrobe().empty());
    // Removal answers go on to the session's own handling as well.
    client->rooms().removeProp("m2");
    answer(server::Error{.message = "No such item."}, tagOf<client::RemoveProp>(2));
    EXPECT_EQ(client->lastError(), "No such item.");
}

} // namespace
} // namespace velmorin
