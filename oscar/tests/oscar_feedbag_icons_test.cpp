/*
 * Drives a session against the scripted server to check how it keeps the server-stored buddy list
 * and buddy icons. Server frames go in through received or linkReceived, and the returned outputs
 * are split into the SNACs sent and the events told to the member. Most tests sign on first,
 * because edits and icon requests build on the list and services learnt there. Later steps in a
 * test often depend on what earlier ones left in the session. Frames gathered along the way are
 * finally given to the dissector check.
 */
#include "crypto/hash/digest.hpp"
#include "oscar/oscar.hpp"
#include "oscar/tests/oscar_harness.hpp"
#include "testing/aim/dissector_check.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace velmorin {
namespace {

using namespace test;

// A group is an item whose own item id is 0. Its order attribute lists the item ids of its
// buddies, or, for the root group with id 0, the ids of the groups.
FeedbagItem group(std::string name, uint16_t id, std::vector<uint16_t> order = {}) {
    FeedbagItem item{std::move(name), id, 0, OSCAR::Feedbag::classGroup, {}};
    item.setOrder(order);
    return item;
}

FeedbagItem buddy(std::string name, uint16_t groupID, uint16_t itemID) {
    return FeedbagItem{std::move(name), groupID, itemID, OSCAR::Feedbag::classBuddy, {}};
}

// Reads items until the body ends, so it suits edit SNACs, which hold nothing but items. A list
// answer from feedbagBody has a header and a closing time and would not parse this way.
std::vector<FeedbagItem> itemsOf(const SNAC& snac) {
    OSCARReader reader = snac.reader();
    std::vector<FeedbagItem> items;
    while (!reader.isAtEnd()) {
        items.push_back(FeedbagItem::read(reader));
    }
    return items;
}

class Feedbag : public ::testing::Test {
protected:
    OSCARSession session{testAccount(), testClient(), countingRandom()};
};

TEST_F(Feedbag, GroupOrderAndReplyParts) {
    session.start();
    // The root order 5, 3 puts G5 before G3, and G3's order puts Listed (item 2) first. What no
    // order mentions follows by name: Amy and zed inside G3, then the groups A and b. Loose
    // belongs to group 0 and is shown under "Buddies".
    const std::vector<FeedbagItem> first{group("", 0, {5, 3}), group("G3", 3, {2}), group("G5", 5)};
    const std::vector<FeedbagItem> second{group("b", 9),      group("A", 7),         buddy("zed", 3, 8),
                                          buddy("Amy", 3, 4), buddy("Listed", 3, 2), buddy("Loose", 0, 6)};
    signOn(session, {});
    // Flag 0x0001 says more parts follow, so nothing is told until the last part arrives.
    EXPECT_TRUE(session.received(serverSNAC(0x13, 6, feedbagBody(first), 0, 0x0001)).empty());
    const Outputs out = session.received(serverSNAC(0x13, 6, feedbagBody(second)));
    EXPECT_EQ(
        out,
        (Outputs{event(OSCAREvent::BuddyList{
            {{"G5", {}}, {"G3", {"Listed", "Amy", "zed"}}, {"A", {}}, {"b", {}}, {"Buddies", {"Loose"}}}})}));
    // Three items from the first part and six from the second; the "Buddies" group shown for Loose
    // is not stored as an item.
    EXPECT_EQ(session.feedbagItems().size(), 9u);
}

TEST_F(Feedbag, AddWithoutGroupsMakesBuddiesAndRoot) {
    signOn(session);
    const Outputs out = session.addBuddy(" Newbie ");
    // One edit, bracketed by 0x11 and 0x12. The inserts are the new group, the root naming it, and
    // the buddy; the 0x09 update then puts the buddy's id in the group's order.
    EXPECT_EQ(snacKeys(out), (std::vector<std::string>{"0x13/0x11", "0x13/0x08", "0x13/0x08", "0x13/0x08",
                                                       "0x13/0x09", "0x13/0x12"}));
    const auto sent = snacs(out);
    const FeedbagItem made = itemsOf(sent[1]).at(0);
    EXPECT_EQ(made.name, "Buddies");
    EXPECT_EQ(itemsOf(sent[2]).at(0).order(), std::vector<uint16_t>{made.groupID});
    const FeedbagItem added = itemsOf(sent[3]).at(0);
    EXPECT_EQ(added.name, "Newbie");
    EXPECT_EQ(itemsOf(sent[4]).at(0).order(), std::vector<uint16_t>{added.itemID});
    EXPECT_EQ(events(out), (std::vector<OSCAREvent>{OSCAREvent::BuddyList{{{"Buddies", {"Newbie"}}}},
                                                    OSCAREvent::Buddy{OSCARBuddy{.name = "Newbie"}}}));
    // The name is already listed, compared without case, so asking for another group neither
    // copies nor moves it.
    EXPECT_TRUE(session.addBuddy("newbie", "Other").empty());
}

TEST_F(Feedbag, RemoveMoveRenameAndRefusal) {
    signOn(session, {group("", 0, {1, 2}), group("One", 1, {10}), group("Two", 2, {11}), buddy("Ann", 1, 10),
                     buddy("ann", 2, 11)});
    Outputs out = session.removeBuddy("ANN");
    // Both entries, "Ann" in One and "ann" in Two, match and go in a single delete; each of the
    // two groups then gets an update to drop the id from its order.
    EXPECT_EQ(snacKeys(out),
              (std::vector<std::string>{"0x13/0x11", "0x13/0x0A", "0x13/0x09", "0x13/0x09", "0x13/0x12"}));
    EXPECT_EQ(itemsOf(snacs(out)[1]).size(), 2u);
    EXPECT_EQ(events(out), (std::vector<OSCAREvent>{OSCAREvent::BuddyList{{{"One", {}}, {"Two", {}}}}}));

    session.addBuddy("Cy", "one");
    // Cy is already in that group, whose name is matched without case, so there is nothing to
    // send.
    EXPECT_TRUE(session.moveBuddy("cy", "ONE").empty());
    out = session.moveBuddy("cy", "Three");
    // The delete and first update take Cy out of One. Then Three is inserted and the root updated,
    // since the root already exists here, and finally Cy is inserted and Three's order updated.
    EXPECT_EQ(snacKeys(out), (std::vector<std::string>{"0x13/0x11", "0x13/0x0A", "0x13/0x09", "0x13/0x08",
                                                       "0x13/0x09", "0x13/0x08", "0x13/0x09", "0x13/0x12"}));
    EXPECT_EQ(session.groups().back(), (OSCARGroup{"Three", {"Cy"}}));

    // A name held by another group or made of spaces is refused, while a change of case in the
    // group's own name is allowed.
    EXPECT_TRUE(session.renameGroup("one", "TWO").empty());
    EXPECT_TRUE(session.renameGroup("one", "   ").empty());
    EXPECT_EQ(snacKeys(session.renameGroup("one", "ONE")),
              (std::vector<std::string>{"0x13/0x11", "0x13/0x09", "0x13/0x12"}));

    // The answer holds one 16-bit result per item. Zeros pass silently; a single non-zero result
    // is enough to tell the member and ask for the list again with 0x13/0x04, as the local copy
    // may no longer match the server's.
    EXPECT_TRUE(session.received(serverSNAC(0x13, 0x0E, hex("0000 0000"))).empty());
    out = session.received(serverSNAC(0x13, 0x0E, hex("0000 000A")));
    EXPECT_EQ(events(out), (std::vector<OSCAREvent>{OSCAREvent::Problem{
                               "The server didn't save that change to your buddy list."}}));
    EXPECT_EQ(snacKeys(out), std::vector<std::string>{"0x13/0x04"});

    OSCARWriter pushed;
    // Group 1, item 10 was Ann's place and is free since her removal, so this is a new item and
    // lands at the end.
    buddy("Dee", 1, 10).write(pushed);
    EXPECT_EQ(eventsOf<OSCAREvent::BuddyList>(session.received(serverSNAC(0x13, 0x08, pushed.bytes))).size(),
              1u);
    EXPECT_EQ(session.feedbagItems().back().name, "Dee");
}

TEST_F(Feedbag, AListPastItsCapKeepsItsFirstItemsAndTakesNoMore) {
    // Every item id taken: more than the cap, in parts, as one frame cannot carry it.
    std::vector<FeedbagItem> full{group("G", 1)};
    for (uint16_t id = 1; id <= 0x7FFF; ++id) {
        full.push_back(buddy("b" + std::to_string(id), 1, id));
    }
    signOn(session);
    Outputs said;
    // 32,768 items in steps of 4,000 make nine parts, the last with 768. All but the last carry
    // the more-to-come flag.
    for (std::size_t start = 0; start < full.size(); start += 4000) {
        const std::vector<FeedbagItem> part(
            full.begin() + static_cast<std::ptrdiff_t>(start),
            full.begin() + static_cast<std::ptrdiff_t>(std::min(full.size(), start + 4000)));
        append(said, session.received(
                         serverSNAC(0x13, 6, feedbagBody(part), 0, start + 4000 < full.size() ? 0x0001 : 0)));
    }
    constexpr std::size_t cap = OSCARSession::maxListEntries;
    ASSERT_EQ(session.feedbagItems().size(), cap);
    // The group takes the first place, so the last buddy kept is number cap - 1.
    EXPECT_EQ(session.feedbagItems().back().name, "b" + std::to_string(cap - 1));
    EXPECT_EQ(eventsOf<OSCAREvent::ListFull>(said), std::vector<OSCAREvent::ListFull>{{cap}}) << "said once";
    ASSERT_EQ(eventsOf<OSCAREvent::BuddyList>(said).size(), 1u);
    EXPECT_EQ(eventsOf<OSCAREvent::BuddyList>(said)[0].groups.at(0).buddies.size(), cap - 1);
    // The member's own add at the cap sends nothing and says why.
    const Outputs refused = session.addBuddy("one more");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(eventsOf<OSCAREvent::Problem>(refused).size(), 1u);
    // An icon needs an item of its own in the list, so at the cap setting one sends nothing.
    EXPECT_TRUE(session.setIcon(bytesOf("picture")).empty());

    // Sends one item as a server edit: 0x08 inserts, 0x09 updates, 0x0A deletes. An item is known
    // by its group and item id together, so "pushed" at (2, 1) is new although (1, 1) is taken.
    const auto push = [&](uint16_t subGroup, const FeedbagItem& item) {
        OSCARWriter body;
        item.write(body);
        return session.received(serverSNAC(0x13, subGroup, body.bytes));
    };
    // A new item is dropped, and the list not sent again; a kept item still changes, and the name it
    // had leaves no presence behind.
    EXPECT_TRUE(push(0x08, buddy("pushed", 2, 1)).empty());
    EXPECT_EQ(eventsOf<OSCAREvent::BuddyList>(push(0x09, buddy("renamed", 1, 1))).size(), 1u);
    push(0x09, buddy("again", 1, 1));
    EXPECT_TRUE(session.buddies().contains("again"));
    EXPECT_FALSE(session.buddies().contains("renamed"));
    // A deletion makes room.
    push(0x0A, buddy("again", 1, 1));
    // The same insert that was dropped at the cap is now taken, and fills the list to the cap
    // again.
    EXPECT_EQ(eventsOf<OSCAREvent::BuddyList>(push(0x08, buddy("pushed", 2, 1))).size(), 1u);
    EXPECT_EQ(session.feedbagItems().size(), cap);
}

TEST_F(Feedbag, ChangesReadTogetherGiveOneWholeList) {
    signOn(session, {group("G", 1)});
    OSCARWriter first;
    buddy("Ann", 1, 2).write(first);
    OSCARWriter second;
    buddy("Bob", 1, 3).write(second);
    // Both frames arrive in one received call, and the list is told once, after the second change.
    const Outputs out =
        session.received(concat({serverSNAC(0x13, 0x08, first.bytes), serverSNAC(0x13, 0x08, second.bytes)}));
    EXPECT_EQ(eventsOf<OSCAREvent::BuddyList>(out),
              (std::vector<OSCAREvent::BuddyList>{{{{"G", {"Ann", "Bob"}}}}}));
}

// A server pushing a long list one insert at a time (names of 1,000 bytes, none in the group's order,
// so each is placed by its lower-cased name): the read is worked out once, so the pushes cost about what
// the same items cost read as the list itself, not a rebuild of the whole list for each.
TEST_F(Feedbag, AReadOfManyPushesCostsInStepWithItsSize) {
    constexpr uint16_t count = 1'000;
    const std::string padding(995, 'x');
    std::vector<FeedbagItem> items{group("G", 1)};
    Bytes pushes;
    for (uint16_t id = 1; id <= count; ++id) {
        items.push_back(buddy(std::to_string(id) + padding, 1, id));
        OSCARWriter body;
        items.back().write(body);
        const Bytes frame = serverSNAC(0x13, 0x08, body.bytes);
        // All the pushes are joined so that a single received call takes them.
        pushes.insert(pushes.end(), frame.begin(), frame.end());
    }
    // The list whole, in parts a frame can carry.
    std::vector<Bytes> parts;
    // Fifty items of about 1,000 bytes stay under the 65,535 bytes a 16-bit frame length can
    // state. The 1,001 items make 21 parts, the last holding one.
    for (std::size_t start = 0; start < items.size(); start += 50) {
        const auto end = std::min(items.size(), start + 50);
        parts.push_back(serverSNAC(0x13, 6,
                                   feedbagBody({items.begin() + static_cast<std::ptrdiff_t>(start),
                                                items.begin() + static_cast<std::ptrdiff_t>(end)}),
                                   0, end < items.size() ? 0x0001 : 0));
    }
    // The quickest of three runs, each on a session signed on with one group.
    const auto quickest = [](const std::function<Outputs(OSCARSession&)>& run, Outputs& said) {
        auto best = std::chrono::steady_clock::duration::max();
        for (int round = 0; round < 3; ++round) {
            // A new session each round keeps one run's items out of the next, and signing on stays
            // outside the timed span. The outputs kept are those of the last round.
            OSCARSession fresh{testAccount(), testClient(), countingRandom()};
            signOn(fresh, {group("G", 1)});
            const auto start = std::chrono::steady_clock::now();
            said = run(fresh);
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        return best;
    };
    Outputs whole;
    const auto asList = quickest(
        [&](OSCARSession& fresh) {
            Outputs out;
            for (const Bytes& part : parts) {
                append(out, fresh.received(part));
            }
            return out;
        },
        whole);
    Outputs pushed;
    const auto asPushes = quickest([&](OSCARSession& fresh) { return fresh.received(pushes); }, pushed);

    const auto lists = eventsOf<OSCAREvent::BuddyList>(pushed);
    ASSERT_EQ(lists.size(), 1u) << "told once for the read";
    // Both routes must end in the same list, so the timing below compares equal work.
    EXPECT_EQ(lists[0], eventsOf<OSCAREvent::BuddyList>(whole).at(0));
    EXPECT_EQ(lists[0].groups.at(0).buddies.size(), count);
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    // The bound is relative, to hold on slow and fast machines alike, with 50 ms added so noise
    // cannot fail a very short run. If the list took 10 ms, the pushes would have to stay under
    // 130 ms.
    EXPECT_LT(asPushes, 8 * asList + milliseconds(50))
        << duration_cast<milliseconds>(asPushes).count() << " ms as pushes, "
        << duration_cast<milliseconds>(asList).count() << " ms as the list";
}

class Icons : public ::testing::Test {
protected:
    OSCARSession session{testAccount(), testClient(), countingRandom()};
    Capture capture;

    // Answers the session's request for the icon service with the family, the address and the
    // sign-on cookie AB, and returns the id of the link the session then opens. It throws, failing
    // the test, if the first output is anything else.
    LinkID openLink() {
        OSCARWriter response;
        response.tlvs({TLV::u16(0x0D, 0x0010), TLV::string(5, "icons.test:5192"), TLV(6, hex("AB"))});
        const Outputs out = session.received(serverSNAC(1, 5, response.bytes));
        return std::get<OSCAROutput::OpenLink>(out.at(0).value).id;
    }
};

TEST_F(Icons, OwnIconItemUploadAndDownloads) {
    const Bytes picture = bytesOf("GIF89a picture");
    const auto digest = crypto::md5(picture);
    const Bytes hash(digest.begin(), digest.end());
    // Set before signing on, so the icon's item is inserted as part of the sign-on outputs
    // searched below.
    session.setIcon(picture);
    Outputs out = signOn(session);
    capture.add(out);
    const auto sent = snacs(out);
    const auto insert = std::find_if(sent.begin(), sent.end(),
                                     [](const SNAC& s) { return s.foodGroup == 0x13 && s.subGroup == 8; });
    ASSERT_NE(insert, sent.end());
    const FeedbagItem item = itemsOf(*insert).at(0);
    EXPECT_EQ(item.classID, 0x14);
    // The attribute value is a flag byte, the hash length 0x10 (16, the size of an MD5 digest) and
    // the hash.
    EXPECT_EQ(item.attributes, (TLVs{TLV(0xD5, concat({hex("01 10"), hash}))}));
    EXPECT_TRUE(session.setIcon(picture).empty());
    // 65,536 bytes is one more than a 16-bit length can state. The refusal leaves the earlier
    // picture in place, which the upload below still sends.
    EXPECT_EQ(eventsOf<OSCAREvent::Problem>(session.setIcon(Bytes(65536, 1))).size(), 1u);

    // The server asks for the picture: the icon link is requested, opened and signed on.
    out = session.received(serverSNAC(1, 0x21, concat({hex("0001 41 10"), hash})));
    // The request names the family wanted, 0x0010.
    EXPECT_EQ(snacs(out).at(0).body, hex("0010"));
    capture.add(out);
    capture.add(session.fetchIcon("Ann", hex("0102")));
    // With the link not yet up, the first fetch waits. The same name and hash again adds no second
    // request, and the clear hash stands for no icon, so there is nothing to fetch.
    EXPECT_TRUE(session.fetchIcon("ANN", hex("0102")).empty());
    EXPECT_TRUE(session.fetchIcon("Ann", Bytes(OSCAR::BART::clearHash.begin(), OSCAR::BART::clearHash.end()))
                    .empty());
    const LinkID id = openLink();
    EXPECT_EQ(id, 1);
    out = session.linkReceived(id, serverFrame(1, hex("00000001")));
    const auto signOnFrame = sentFrames(out).at(0);
    // The protocol version is followed by TLV 6, of length 1, with the cookie that openLink gave.
    EXPECT_EQ(signOnFrame.frame.payload, hex("00000001 0006 0001 AB"));
    capture.add(out);
    out = session.linkReceived(id, serverSNAC(1, 3, hex("0001 0010")));
    capture.add(out);
    // Only after the server lists its families does the link finish its sign-on (0x01/0x17,
    // 0x01/0x02) and send what waited: the download, then the upload.
    EXPECT_EQ(snacKeys(out), (std::vector<std::string>{"0x01/0x17", "0x01/0x02", "0x10/0x04", "0x10/0x02"}));
    const auto frames = sentFrames(out);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].link, id);
        // Frames on the link number on from its sign-on frame. The cast lets the expected value
        // wrap from 65,535 to 0, as the 16-bit field does.
        EXPECT_EQ(frames[i].frame.sequence, static_cast<uint16_t>(signOnFrame.frame.sequence + 1 + i));
    }
    EXPECT_EQ(snacs(out)[2].body, hex("03 416E6E 01 0001 01 02 0102"));
    // 0x000E is the picture's length, 14 bytes.
    EXPECT_EQ(snacs(out)[3].body, concat({hex("0001 000E"), picture}));

    OSCARWriter reply;
    reply.string8("Ann").u16(1).u8(1).u8(2).raw(hex("0102")).u16(3).raw(hex("AABBCC"));
    EXPECT_EQ(session.linkReceived(id, serverSNAC(0x10, 5, reply.bytes)),
              (Outputs{event(OSCAREvent::BuddyIcon{"Ann", hex("0102"), hex("AABBCC")})}));
    // A valid reply on a link id the session does not have is ignored.
    EXPECT_TRUE(session.linkReceived(id + 1, serverSNAC(0x10, 5, reply.bytes)).empty());
    // A reply cut inside the picture: one malformed miss and the link is closed.
    out = session.linkReceived(id, serverSNAC(0x10, 5, hex("03 416E6E 0001 01 02 0102 0005 AA")));
    EXPECT_EQ(out, (Outputs{event(OSCAREvent::Miss{{OSCARMiss::Kind::malformed, "snac", "icons"}}),
                            OSCAROutput::CloseLink{id}}));

    // Removing the icon deletes its item.
    out = session.setIcon(std::nullopt);
    EXPECT_EQ(snacKeys(out), (std::vector<std::string>{"0x13/0x11", "0x13/0x0A", "0x13/0x12"}));
    capture.add(out);
    expectDissectsCleanly(capture.clientFrames, "icons");
}

TEST_F(Icons, RefusedServiceGivesUpIconsForTheSignOn) {
    signOn(session);
    EXPECT_EQ(snacKeys(session.fetchIcon("Ann", hex("01"))), std::vector<std::string>{"0x01/0x04"});
    // The service has already been asked for, so a second fetch waits without another request.
    EXPECT_TRUE(session.fetchIcon("Bob", hex("02")).empty());
    // The refusal of the service is not told to the member, and the later fetch for Cy does not
    // ask again.
    EXPECT_TRUE(session.received(serverSNAC(1, 1, hex("0005"))).empty());
    EXPECT_TRUE(session.fetchIcon("Cy", hex("03")).empty());
}

TEST(FeedbagDissector, EditsDissect) {
    OSCARSession session{testAccount(), testClient(), countingRandom()};
    Capture capture;
    // The sign-on outputs are left out of the capture, so only the edits below are checked. Adding
    // Bob to "Two" also creates that group, which the later move and rename rely on.
    signOn(session, {group("", 0, {1}), group("One", 1, {10}), buddy("Ann", 1, 10)});
    capture.add(session.addBuddy("Bob", "Two"));
    capture.add(session.moveBuddy("Ann", "Two"));
    capture.add(session.renameGroup("Two", "Friends"));
    capture.add(session.removeBuddy("Bob"));
    expectDissectsCleanly(capture.clientFrames, "feedbag");
}

} // namespace
} // namespace velmorin
