/*
 * Checks collections with a bound that keep their newest entries: a map, a set and a waiting list.
 * They hold entries from oldest to newest, let the oldest go when a new one finds no room, count
 * those let go and pass them to a callback if one is given. Putting or refreshing moves an entry
 * to the newest end, while offering spares entries that a predicate says are on screen. The tests
 * read the order back and compare it with the count and the callback's record.
 */
#include "protocol/keeping/kept.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velmorin::Keeping {
namespace {

// Iteration runs from oldest to newest, so the first key here is the next to be let go.
std::vector<std::string> keysOf(const KeptMap<std::string, int>& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    return keys;
}

TEST(Kept, aFloodOfNewKeysKeepsTheNewestAndCountsTheRest) {
    KeptMap<std::string, int> map(3);
    std::vector<std::string> handedOver;
    for (int i = 0; i < 10'000; ++i) {
        map.put("name" + std::to_string(i), i,
                [&](const std::string& key, int) { handedOver.push_back(key); });
    }
    EXPECT_EQ(map.size(), 3U);
    // Three of the 10,000 stay, so 9,997 have gone, from name0 to name9996 in the order they came.
    EXPECT_EQ(map.letGo(), 9'997U);
    EXPECT_EQ(handedOver.front(), "name0");
    EXPECT_EQ(handedOver.back(), "name9996");
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"name9997", "name9998", "name9999"}));
}

TEST(Kept, refreshingOrReplacingKeepsAnEntryAndLookupsDoNot) {
    KeptMap<std::string, int> map(2);
    map.put("a", 1);
    map.put("b", 2);
    ASSERT_NE(map.find("a"), nullptr); // a look-up doesn't make "a" newer
    map.put("c", 3);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"b", "c"}));

    // Refreshing turns b, c into c, b, so when at() adds the missing d to the full map, c is the
    // one to go.
    EXPECT_TRUE(map.refresh("b"));
    map.at("d") = 4;
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"b", "d"}));

    map.put("b", 20); // a replacement is news
    map.at("d") += 1; // an entry already there keeps its place
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"d", "b"}));
    EXPECT_EQ(map.valueOr("d", 0), 5);
    EXPECT_EQ(map.valueOr("gone", -1), -1);
    EXPECT_FALSE(map.refresh("gone"));
}

// Entries waiting for an answer keep by the same rule as every kept collection: past the bound the
// newest come in and the oldest go, counted, never one on screen; when all of them are, the newcomer goes.
TEST(Kept, anOfferPastTheBoundLetsTheOldestGoButNeverTheOneOnScreen) {
    KeptMap<std::string, int> map(3);
    std::vector<std::string> handed;
    std::vector<std::string> readWhileHanded;
    // The snapshot is overwritten on each call, so afterwards it shows the map as the last
    // callback saw it.
    const auto letGo = [&](const std::string& key, int) {
        handed.push_back(key);
        readWhileHanded = keysOf(map);
    };
    // The predicate captures its own copy of the set, since the parameter is gone once this lambda
    // returns.
    const auto showing = [](std::set<std::string> shown) {
        return [shown](const std::string& key, int) { return shown.contains(key); };
    };
    EXPECT_TRUE(map.offer("a", 1));
    EXPECT_TRUE(map.offer("b", 2));
    EXPECT_TRUE(map.offer("c", 3));
    // The map is full and a is shown, so b goes first, then c, then new0 to new997: 2 + 998 make
    // the 1,000 counted below.
    for (int i = 0; i < 1'000; ++i) {
        EXPECT_TRUE(map.offer("new" + std::to_string(i), i, showing({"a"}), letGo));
    }
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "new998", "new999"})) << "the one on screen stays";
    EXPECT_EQ(handed.front(), "b");
    EXPECT_EQ(handed.back(), "new997");
    EXPECT_EQ(readWhileHanded, (std::vector<std::string>{"a", "new998", "new999"})) << "handed over once out";
    EXPECT_EQ(map.letGo(), 1'000U);

    // One already waiting takes the new value in its place, full or not, and lets nothing go.
    EXPECT_TRUE(map.offer("new998", 10, showing({}), letGo));
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "new998", "new999"}));
    EXPECT_EQ(map.valueOr("new998", 0), 10);
    EXPECT_EQ(map.letGo(), 1'000U);

    handed.clear();
    // A refused newcomer returns false but still reaches the callback and the count, which goes
    // from 1,000 to 1,001.
    EXPECT_FALSE(map.offer("late", 0, showing({"a", "new998", "new999"}), letGo));
    EXPECT_EQ(handed, (std::vector<std::string>{"late"})) << "all on screen: the newcomer goes";
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "new998", "new999"}));
    EXPECT_EQ(map.letGo(), 1'001U);
    const KeptMap<std::string, int> copy = map;
    EXPECT_EQ(copy.letGo(), 1'001U);

    map.erase("new999");
    handed.clear();
    EXPECT_TRUE(map.offer("d", 4, showing({}), letGo)); // an answer makes room again
    EXPECT_TRUE(handed.empty());
}

// Past its bound a waiting list keeps the newest, letting the oldest go and counting them; never one on
// screen, which the member may be answering, and when all of them are, the newcomer goes instead.
TEST(Kept, aWaitingListKeepsItsNewestButNeverTheOneOnScreenAndReadsAsAList) {
    // The bound holds from construction: of five items the first two go and are counted.
    WaitingList<std::string, 3> waiting(std::vector<std::string>{"a", "b", "c", "d", "e"});
    EXPECT_EQ(waiting.items(), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_EQ(waiting.letGo(), 2U);

    std::vector<std::string> handed;
    std::vector<std::string> readWhileHanded;
    const auto letGo = [&](const std::string& item) {
        handed.push_back(item);
        readWhileHanded = waiting.items();
    };
    const auto nothingShown = [](const std::string&) { return false; };
    EXPECT_TRUE(waiting.offer("f", nothingShown, letGo));
    EXPECT_EQ(handed, (std::vector<std::string>{"c"}));
    EXPECT_EQ(readWhileHanded, (std::vector<std::string>{"d", "e", "f"})) << "handed over once out";

    const auto showing = [](std::set<std::string> shown) {
        return [shown](const std::string& item) { return shown.contains(item); };
    };
    // Here d is the oldest but shown, so e, the next oldest, goes instead.
    EXPECT_TRUE(waiting.offer("g", showing({"d"}), letGo));
    EXPECT_EQ(waiting.items(), (std::vector<std::string>{"d", "f", "g"})) << "the one on screen stays";
    // With d, f and g shown, h itself goes. The count of 5 below is a and b at construction, then
    // c, e and h.
    EXPECT_FALSE(waiting.offer("h", showing({"d", "f", "g"}), letGo));
    EXPECT_EQ(waiting.items(), (std::vector<std::string>{"d", "f", "g"}));
    EXPECT_EQ(handed, (std::vector<std::string>{"c", "e", "h"}));
    EXPECT_EQ(waiting.letGo(), 5U);

    // Erased items aren't counted as let go, so the count stays at 5 when i takes the free place.
    EXPECT_EQ(waiting.eraseIf([](const std::string& item) { return item == "d"; }), 1U);
    EXPECT_TRUE(waiting.offer("i"));
    EXPECT_EQ(waiting.letGo(), 5U) << "an answer made room";
    const std::vector<std::string>& read = waiting;
    EXPECT_EQ(read, (std::vector<std::string>{"f", "g", "i"}));
    for (std::string& item : waiting) {
        item += "!"; // changed in place, never added to
    }
    EXPECT_EQ(waiting[2], "i!");
    EXPECT_TRUE(waiting.full());
    waiting.clear();
    EXPECT_TRUE(waiting.empty() && !waiting.full());
}

TEST(Kept, erasingAndCopyingKeepOrderAndIndexTogether) {
    KeptMap<std::string, int> map(4);
    for (const char* key : {"a", "b", "c", "d"}) {
        map.put(key, 0);
    }
    EXPECT_TRUE(map.erase("b"));
    EXPECT_FALSE(map.erase("b"));
    EXPECT_EQ(map.eraseIf([](const std::string& key, int) { return key == "c"; }), 1U);
    // Both start as a, d with room for two more. In the copy, e and f fill it and g pushes a out;
    // the original must still find a, so the two can't share order or index.
    KeptMap<std::string, int> copy = map;
    copy.put("e", 0);
    copy.put("f", 0);
    copy.put("g", 0); // lets "a" go from the copy only
    EXPECT_EQ(keysOf(copy), (std::vector<std::string>{"d", "e", "f", "g"}));
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "d"}));
    EXPECT_TRUE(copy.find("a") == nullptr && map.find("a") != nullptr);
}

TEST(Kept, aSetKeepsItsNewestKeys) {
    KeptSet<std::string> set(2);
    EXPECT_TRUE(set.insert("a"));
    EXPECT_TRUE(set.insert("b"));
    // The false return means the key was there already, yet the order becomes b, a, so c then lets
    // b go rather than a.
    EXPECT_FALSE(set.insert("a")); // seen again: newest now
    std::vector<std::string> handedOver;
    EXPECT_TRUE(set.insert("c", [&](const std::string& key) { handedOver.push_back(key); }));
    EXPECT_TRUE(set.contains("a") && set.contains("c") && !set.contains("b"));
    EXPECT_EQ(set.letGo(), 1U);
    EXPECT_EQ(handedOver, std::vector<std::string>{"b"});
    EXPECT_EQ(set.keys(), (std::vector<std::string>{"a", "c"}));
}

TEST(Kept, whatIsLetGoIsOutOfTheCollectionWhenHandedOver) {
    KeptSet<std::string> set(2);
    set.insert("a");
    set.insert("b");
    bool stillThere = true;
    // The callback may call back into the set: the key is already out, so erasing it again mustn't
    // disturb b and c.
    set.insert("c", [&](const std::string& key) {
        stillThere = set.contains(key);
        set.erase(key); // forgetting it again, as a holder does, is harmless
    });
    EXPECT_FALSE(stillThere);
    EXPECT_EQ(set.keys(), (std::vector<std::string>{"b", "c"}));
}

TEST(Kept, equalCollectionsHoldTheSameEntriesInTheSameOrder) {
    KeptMap<std::string, int> one;
    KeptMap<std::string, int> other;
    one.put("a", 1);
    one.put("b", 2);
    other.put("b", 2);
    other.put("a", 1);
    EXPECT_FALSE(one == other) << "the order is what the next one let go would be";
    // Moving b behind a gives a, b in both, with equal values.
    other.refresh("b");
    EXPECT_TRUE(one == other);
    other.put("b", 3);
    EXPECT_FALSE(one == other);
    KeptSet<std::string> keys;
    KeptSet<std::string> same;
    keys.insert("a");
    EXPECT_FALSE(keys == same);
    same.insert("a");
    EXPECT_TRUE(keys == same);
}

} // namespace
} // namespace velmorin::Keeping
