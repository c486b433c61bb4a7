// The locker's package check and the gallery's author lookup, on packages built as real zip files.
#include "protocol/records/gallery/gallery.hpp"
#include "protocol/records/locker/locker.hpp"
#include "protocol/tests/zip_builder.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace std::string_literals;
using testing::ZipBuilder;

// The s suffix keeps the zero bytes: it takes the length from the literal, where a conversion from
// a plain char pointer would stop at the first zero.
const std::string wav = "RIFF\x24\0\0\0WAVEfmt "s;

// The author is pasted into the manifest unescaped, so it must not hold quotes or backslashes.
Bytes skinWithAuthor(const std::string& author) {
    const std::string manifest = R"({"id":"neon","name":"Neon","author":")" + author + R"("})";
    return ZipBuilder{}.add("skin.json", manifest).build();
}

// The manifest names b.wav, so the same file has to go into the zip for the pack to be complete.
Bytes soundPack(const std::string& author) {
    const std::string manifest =
        R"({"id":"birds","name":"Birds","author":")" + author + R"(","sounds":{"buzz":"b.wav"}})";
    return ZipBuilder{}.add("pack.json", manifest).add("b.wav", wav).build();
}

// An empty text means the check passed. Just Locker::Problem is caught; another exception leaves
// the helper and fails the calling test.
std::string lockerProblem(std::string_view kind, const Bytes& data) {
    try {
        Locker::check(kind, data);
        return "";
    } catch (const Locker::Problem& problem) {
        return problem.description();
    }
}

TEST(LockerCheck, GivesIdAndNameOfEitherKind) {
    const auto skin = Locker::check("skin", skinWithAuthor("Ada"));
    EXPECT_EQ(skin.id, "neon");
    EXPECT_EQ(skin.name, "Neon");
    const auto pack = Locker::check("sounds", soundPack("Ada"));
    EXPECT_EQ(pack.id, "birds");
    EXPECT_EQ(pack.name, "Birds");
}

TEST(LockerCheck, PassesTheUnpackersSentencesOn) {
    // The package is a good skin; the capital in "Skin" alone causes the refusal, as kinds are
    // matched by exact case.
    EXPECT_EQ(lockerProblem("Skin", skinWithAuthor("Ada")), "The locker keeps skins and sound packs.");
    EXPECT_EQ(lockerProblem("skin", soundPack("Ada")), "There's no skin.json in it.");
    EXPECT_EQ(lockerProblem("sounds", skinWithAuthor("Ada")), "That's a skin. Install it as a skin.");
}

// The lookup reports no author instead of throwing, whether the kind is unknown, the package is of
// the other kind, the bytes are no zip or the manifest has no author.
TEST(GalleryAuthor, TrimsCutsAndDropsWhatIsNotThere) {
    EXPECT_EQ(Gallery::author("skin", skinWithAuthor("  Ada  ")), "Ada");
    EXPECT_EQ(Gallery::author("sounds", soundPack("Bob")), "Bob");
    EXPECT_EQ(Gallery::author("skin", soundPack("Bob")), std::nullopt);
    EXPECT_EQ(Gallery::author("theme", skinWithAuthor("Ada")), std::nullopt);
    EXPECT_EQ(Gallery::author("skin", Bytes{1, 2, 3}), std::nullopt);
    EXPECT_EQ(
        Gallery::author("skin", ZipBuilder{}.add("skin.json", R"({"id":"neon","name":"Neon"})").build()),
        std::nullopt);
}

TEST(GalleryAuthor, AnAuthorTheUnpackerRefusesGivesNothing) {
    // The skin checks refuse an author over 64 characters, so the cut never comes into play.
    EXPECT_EQ(Gallery::author("skin", skinWithAuthor(std::string(100, 'a'))), std::nullopt);
    // A blank author counts as none; it must not come back as an empty text.
    EXPECT_EQ(Gallery::author("skin", skinWithAuthor("   ")), std::nullopt);
}

} // namespace
} // namespace velmorin
