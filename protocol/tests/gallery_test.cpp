/*
 * Checks gallery share IDs from making to reading: fresh IDs must pass the same test that
 * hand-written good and bad texts pin down, and a link must yield the ID it carries or nothing.
 */
#include "protocol/records/gallery/gallery.hpp"

#include <gtest/gtest.h>

#include <set>

namespace velmorin {
namespace {

TEST(Gallery, NewShareIDsAreWellFormedAndUseTheWholeAlphabet) {
    std::set<char> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = Gallery::newShareID();
        ASSERT_TRUE(Gallery::isShareID(id)) << id;
        seen.insert(id.begin(), id.end());
    }
    // 1600 uniform draws miss one of 32 characters with a chance far below one in a billion.
    EXPECT_EQ(seen.size(), Gallery::alphabet.size());
}

TEST(Gallery, ShareIDsAreEightCharactersOfTheAlphabet) {
    EXPECT_TRUE(Gallery::isShareID("abcd2345"));
    // The refused texts cover upper case, lengths of seven and nine, the letters l and o, the
    // digits 0 and 1, and an accented letter that makes eight characters but nine bytes.
    for (const char* text : {"ABCD2345", "abcd234", "abcd23456", "abcl2345", "abco2345", "abc02345",
                             "abc12345", "", "abcd234\xC3\xA9"}) {
        EXPECT_FALSE(Gallery::isShareID(text)) << text;
    }
}

TEST(Gallery, ShareInLink) {
    // Scheme and host ignore case though the ID doesn't; empty and later path steps, query and
    // fragment are passed over, and %61 is read as a.
    for (const char* link : {"velmorin://gallery/abcd2345", "VELMORIN://GALLERY/abcd2345",
                             "velmorin://gallery/abcd2345/more", "velmorin://gallery//abcd2345",
                             "velmorin://gallery/abcd2345?x=1#top", "velmorin://gallery/%61bcd2345"}) {
        EXPECT_EQ(Gallery::share(link), "abcd2345") << link;
    }
    for (const char* link : {"velmorin://gallery/ABCD2345", "velmorin://gallery", "velmorin://gallery/",
                             "velmorin://add/abcd2345", "https://gallery/abcd2345",
                             "velmorin:gallery/abcd2345", "velmorin:///abcd2345", "not a link", ""}) {
        EXPECT_EQ(Gallery::share(link), std::nullopt) << link;
    }
}

} // namespace
} // namespace velmorin
