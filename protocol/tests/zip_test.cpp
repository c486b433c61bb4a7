/*
 * Checks Zip::files from two sides: on archives made by the zip and Python tools in a ToolFolder,
 * and on archives from ZipBuilder with chosen fields set wrong. problemOf turns a refusal into its
 * text and a success into the empty text, so a refusal is compared by its exact message. Some
 * tests depend on which check comes first: they damage an archive in two ways and expect the
 * message of the earlier check.
 */
#include "protocol/packages/zip/zip.hpp"
#include "protocol/tests/tool_fixtures.hpp"
#include "protocol/tests/zip_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorin {
namespace {

using testing::textOf;
using testing::ToolFolder;
using testing::ZipBuilder;
using testing::ZipEntry;

// The files are dropped, as only the outcome counts. An exception of another type isn't caught and
// fails the test.
std::string problemOf(const Bytes& archive, int64_t maxEntries = 128, int64_t maxTotal = 8'000'000) {
    try {
        Zip::files(archive, maxEntries, maxTotal);
        return "";
    } catch (const Zip::Problem& problem) {
        return problem.description();
    }
}

std::vector<std::string> namesOf(const std::vector<Zip::File>& files) {
    std::vector<std::string> names;
    for (const auto& f : files) {
        names.push_back(f.name);
    }
    return names;
}

// One text stands for many kinds of damage, so a match doesn't tell which check refused the
// archive.
constexpr const char* damaged = "The zip file is damaged.";

TEST(ZipTools, ReadsWhatInfoZipWrites) {
    ToolFolder folder;
    const std::string prose(20'000, 'v');
    folder.write("skin/skin.json", R"({"id":"demo","name":"Demo"})");
    folder.write("skin/images/back.txt", prose);
    folder.write("skin/empty.txt", "");
    folder.run("zip -q -r deflated.zip skin");
    folder.run("zip -q -r -0 stored.zip skin");
    // The comment puts bytes after the fixed part of the end record, so the reader has to look
    // back past them.
    folder.run("echo 'a comment' | zip -q -z deflated.zip");
    for (const char* name : {"deflated.zip", "stored.zip"}) {
        const auto files = Zip::files(folder.read(name), 128, 8'000'000);
        ASSERT_EQ(files.size(), 3u) << name; // the folders are left out
        for (const auto& f : files) {
            if (f.name == "skin/skin.json") {
                EXPECT_EQ(textOf(f.data), R"({"id":"demo","name":"Demo"})");
            } else if (f.name == "skin/images/back.txt") {
                EXPECT_EQ(textOf(f.data), prose);
            } else {
                EXPECT_EQ(f.name, "skin/empty.txt");
                EXPECT_TRUE(f.data.empty());
            }
        }
    }
}

TEST(ZipTools, ReadsEntriesWrittenWithDataDescriptors) {
    ToolFolder folder;
    // Writing to a pipe makes zip leave the local sizes open and put a data descriptor after the
    // data (-fz- keeps it from marking the entry zip64).
    folder.run("printf 'piped %.0s' $(seq 1 500) | zip -q -fz- - - | cat > piped.zip");
    // Byte 6 is the low byte of the local header's flags, after 4 bytes of signature and 2 of
    // version; bit 3 marks a data descriptor. Without this check the test could pass on an archive
    // that has none.
    ASSERT_EQ(folder.read("piped.zip").at(6) & 8, 8) << "no data descriptor";
    const auto files = Zip::files(folder.read("piped.zip"), 128, 8'000'000);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "-");
    // The format %.0s prints each number at zero width, so the 500 arguments give 500 copies of
    // the text.
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        expected += "piped ";
    }
    EXPECT_EQ(textOf(files[0].data), expected);
}

TEST(ZipTools, NamesAnEntryInAnUnsupportedMethod) {
    ToolFolder folder;
    folder.write("tune.wav", std::string(5000, 'w'));
    folder.run("zip -q -Z bzip2 bz.zip tune.wav");
    EXPECT_EQ(
        problemOf(folder.read("bz.zip")),
        "\u201Ctune.wav\u201D is compressed in a way Velmorin can't read. Make it with a regular zip tool.");
}

TEST(ZipTools, ReadsWhatPythonWrites) {
    ToolFolder folder;
    folder.run(R"(python3 -c "
import zipfile, io
with zipfile.ZipFile('py.zip', 'w') as z:
    z.writestr('pack/', '')
    z.writestr('pack/pack.json', '{}' * 100, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('pack/raw.bin', bytes(range(256)), compress_type=zipfile.ZIP_STORED)
    z.writestr('pack/same.txt', 'one')
    z.writestr('pack/same.txt', 'two')
# An unseekable stream makes zipfile write data descriptors.
class Pipe(io.RawIOBase):
    def __init__(self): self.out = open('stream.zip', 'wb')
    def writable(self): return True
    def write(self, b): return self.out.write(b)
with zipfile.ZipFile(Pipe(), 'w', compression=zipfile.ZIP_DEFLATED) as z:
    z.writestr('streamed.txt', 'streamed ' * 300)
")");
    const auto files = Zip::files(folder.read("py.zip"), 128, 8'000'000);
    // The folder is left out, and both files named pack/same.txt are returned in the order
    // written. The second has to give its own data, not the first one's.
    EXPECT_EQ(namesOf(files),
              (std::vector<std::string>{"pack/pack.json", "pack/raw.bin", "pack/same.txt", "pack/same.txt"}));
    EXPECT_EQ(files[1].data.size(), 256u);
    EXPECT_EQ(textOf(files[3].data), "two");

    ASSERT_EQ(folder.read("stream.zip").at(6) & 8, 8) << "no data descriptor";
    const auto streamed = Zip::files(folder.read("stream.zip"), 128, 8'000'000);
    ASSERT_EQ(streamed.size(), 1u);
    EXPECT_EQ(textOf(streamed[0].data).size(), 9u * 300);
}

TEST(Zip, FindsTheEndRecordNearestTheEnd) {
    EXPECT_EQ(problemOf(ZipBuilder().build()), "");
    EXPECT_TRUE(Zip::files(ZipBuilder().build(), 0, 0).empty());
    // The end record takes at least 22 bytes, so 21 can't hold one; 5000 zeros are long enough but
    // have no signature.
    EXPECT_EQ(problemOf(Bytes(21, 0)), "That isn't a zip file.");
    EXPECT_EQ(problemOf(Bytes(5000, 0)), "That isn't a zip file.");

    ZipBuilder longComment;
    // 65,535 is the most the 16-bit comment length can hold, which puts the end record as far back
    // as the reader looks. One more byte at the end moves it out of reach.
    longComment.add("a.txt", "A").comment = std::string(65'535, 'c');
    const Bytes withLongComment = longComment.build();
    EXPECT_EQ(namesOf(Zip::files(withLongComment, 128, 100)), std::vector<std::string>{"a.txt"});
    Bytes tooFarBack = withLongComment;
    tooFarBack.push_back(0);
    EXPECT_EQ(problemOf(tooFarBack), "That isn't a zip file.");

    // A second end record inside the comment (claiming no entries) is the one nearest the end.
    ZipBuilder twoEnds;
    twoEnds.add("a.txt", "A");
    // An empty archive is just the end record. Reading the outer record would list a.txt, so an
    // empty result shows that the inner one was used.
    const Bytes empty = ZipBuilder().build();
    twoEnds.comment = std::string(empty.begin(), empty.end());
    EXPECT_TRUE(Zip::files(twoEnds.build(), 128, 100).empty());
}

TEST(Zip, CountsEveryEntryBeforeLookingAtDamage) {
    ZipBuilder folders;
    folders.add("a/", "").add("a/b/", "");
    EXPECT_TRUE(Zip::files(folders.build(), 2, 0).empty());
    EXPECT_EQ(problemOf(folders.build(), 1), "It has too many files (2; at most 1).");

    ZipBuilder many;
    // The count is checked first: 129 is refused by number, although no entry exists and the
    // directory offset points past the input.
    many.total = 129;
    many.directoryOffset = 0xFFFFFF00; // and damaged besides
    EXPECT_EQ(problemOf(many.build()), "It has too many files (129; at most 128).");
}

TEST(Zip, CapsTheDeclaredUnpackedTotal) {
    ZipBuilder exact;
    // 600 + 400 is exactly the cap of 1000 and passes, while a cap of 999 refuses it. The message
    // gives whole megabytes, hence 0.
    exact.add("a", std::string(600, 'a'), 8).add("b", std::string(400, 'b'));
    EXPECT_EQ(problemOf(exact.build(), 128, 1000), "");
    EXPECT_EQ(problemOf(exact.build(), 128, 999), "It's too big unpacked (at most 0 MB).");

    // The entry that crosses the cap fails before its (damaged) data is read.
    ZipBuilder huge;
    huge.add("small", "s");
    huge.entries.push_back(ZipEntry{
        .name = "huge", .data = Bytes{1}, .uncompressedSize = 4'000'000'000u, .localOffset = 0x7FFFFFFF});
    EXPECT_EQ(problemOf(huge.build()), "It's too big unpacked (at most 8 MB).");

    // Many directory entries sharing one local entry are each counted.
    ZipBuilder overlapping;
    overlapping.add("big", std::string(1'000'000, 0), 8);
    // With the original this makes ten entries of 1,000,000 bytes: eight reach the cap of
    // 8,000,000 exactly and the ninth goes over.
    for (int i = 0; i < 9; ++i) {
        ZipEntry copy = overlapping.entries[0];
        copy.localOffset = 0;
        overlapping.entries.push_back(copy);
    }
    EXPECT_EQ(problemOf(overlapping.build()), "It's too big unpacked (at most 8 MB).");
}

TEST(Zip, SkipsFoldersBeforeOtherTests) {
    ZipBuilder builder;
    // For a file, the encryption flag, the zip64 marker and a size over the cap of 10 would each
    // be a reason to refuse.
    builder.entries.push_back(ZipEntry{.name = "odd/", .flags = 1, .uncompressedSize = 0xFFFFFFFF});
    builder.add("real.txt", "real");
    EXPECT_EQ(namesOf(Zip::files(builder.build(), 128, 10)), std::vector<std::string>{"real.txt"});
}

TEST(Zip, RefusesDamageAndUnsupportedEntries) {
    // Fills in a name and data where a case gives none, so that each row states only its damage.
    // The 4 bytes of data are what the declared sizes of 3 and 5 contradict.
    const auto entry = [](ZipEntry e) {
        if (e.name.empty()) {
            e.name = "file.txt";
        }
        if (e.data.empty()) {
            e.data = Bytes{'d', 'a', 't', 'a'};
        }
        ZipBuilder b;
        b.entries.push_back(e);
        return b.build();
    };
    struct Case {
        const char* what;
        Bytes archive;
        std::string problem;
    };
    const Bytes bomb = testing::deflateRaw(Bytes(10'000'000, 0));
    // Rows with two kinds of damage fix the order of the checks: encryption before the zip64
    // sizes, and the local header before the method. The default entry takes 30 + 8 + 4 = 42 bytes
    // before the directory, so a local header at 40 runs into it.
    const std::vector<Case> cases{
        {"encrypted", entry({.flags = 1}), "It's encrypted."},
        {"encrypted before zip64", entry({.flags = 1, .compressedSize = 0xFFFFFFFF}), "It's encrypted."},
        {"zip64 compressed", entry({.compressedSize = 0xFFFFFFFF}), "It's too big."},
        {"zip64 uncompressed", entry({.uncompressedSize = 0xFFFFFFFF}), "It's too big."},
        {"bad crc", entry({.crc = 1234}), damaged},
        {"stored sizes differ", entry({.uncompressedSize = 3}), damaged},
        {"deflate gives fewer bytes", entry({.method = 8, .uncompressedSize = 5}), damaged},
        {"deflate gives more bytes", entry({.method = 8, .uncompressedSize = 3}), damaged},
        {"deflate garbage", entry({.method = 8, .payload = Bytes{0xFF, 0xFF, 0xFF}}), damaged},
        {"bomb past the declared size",
         entry({.method = 8, .crc = 0, .uncompressedSize = 1000, .payload = bomb}), damaged},
        {"local header past the input", entry({.localOffset = 0x10000}), damaged},
        {"local header into the directory", entry({.localOffset = 40}), damaged},
        {"data past the input", entry({.compressedSize = 100000}), damaged},
        {"method test after the local header", entry({.method = 12, .localOffset = 3}), damaged},
        {"method 12", entry({.method = 12}),
         "\u201Cfile.txt\u201D is compressed in a way Velmorin can't read. Make it with a regular zip tool."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(problemOf(c.archive), c.problem) << c.what;
    }
}

TEST(Zip, RefusesADirectoryOutOfBounds) {
    ZipBuilder past;
    past.add("a", "a").directorySize = 1000;
    EXPECT_EQ(problemOf(past.build()), damaged);
    // Offset plus size is summed in 64 bits: in 32 bits it would wrap to a small number.
    ZipBuilder wrapping;
    wrapping.add("a", "a");
    wrapping.directoryOffset = 0xFFFFFFF0;
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which 32 bits would cut to 0x10.
    wrapping.directorySize = 0x20;
    EXPECT_EQ(problemOf(wrapping.build()), damaged);
    // More entries counted than the directory holds.
    ZipBuilder overcounted;
    overcounted.add("a", "a").total = 2;
    EXPECT_EQ(problemOf(overcounted.build()), damaged);
}

TEST(Zip, ReturnsNamesAsStored) {
    ZipBuilder builder;
    // Names are neither cleaned nor made unique: a caller that uses one as a path gets it raw.
    builder.add("/etc/passwd", "x").add("../up.txt", "y").add("a\\b", "z").add("dup", "1").add("dup", "2");
    // FF is one malformed sequence and the cut-off E2 82 another, so two U+FFFD come out, not
    // three.
    builder.add("bad\xFF\xE2\x82name", "w").add("empty", "");
    const auto files = Zip::files(builder.build(), 128, 100);
    EXPECT_EQ(namesOf(files), (std::vector<std::string>{"/etc/passwd", "../up.txt", "a\\b", "dup", "dup",
                                                        "bad\uFFFD\uFFFDname", "empty"}));
    EXPECT_EQ(textOf(files[4].data), "2");
    EXPECT_TRUE(files[6].data.empty());
}

} // namespace
} // namespace velmorin
