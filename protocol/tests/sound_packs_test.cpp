/*
 * Covers sound packs from their manifest to the unpacked files: choosing pack.json, the rules for
 * ids, names and volume, the size limits, and recognising sounds by their bytes. Most cases hand a
 * list of entries straight to unpacking, so no archive is needed, and only the last test goes
 * through real zip bytes. Problems are compared as whole sentences, and the empty string stands
 * for success, so rewording a message means changing it here too.
 */
#include "protocol/packages/sounds/sound_packs.hpp"
#include "protocol/records/coding/json_coding.hpp"
#include "protocol/tests/round_trip.hpp"
#include "protocol/tests/tool_fixtures.hpp"
#include "protocol/tests/zip_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmorin {
namespace {

using namespace std::string_literals;
using testing::textOf;

// Holds zero bytes, so the s suffix is needed to keep what follows them. It's only the start of a
// WAV file, which is enough to be recognised as one.
const std::string soundWav = "RIFF\x24\0\0\0WAVEfmt "s;

Zip::File file(std::string name, std::string content) {
    return {std::move(name), Bytes(content.begin(), content.end())};
}

// Returns the problem's sentence, or an empty string if the entries unpacked.
std::string packProblemOf(const std::vector<Zip::File>& entries) {
    try {
        SoundPacks::unpack(entries);
        return "";
    } catch (const SoundPacks::Problem& problem) {
        return problem.description();
    }
}

SoundPackManifest manifest(const char* json) {
    return decodeRecord<SoundPackManifest>(nlohmann::json::parse(json));
}

// "tweet" isn't an event Velmorin knows, yet it has to survive the round trip: unknown names are
// kept in the manifest.
VELMORIN_ROUND_TRIP(SoundPackManifest,
                    R"({"id":"birds","name":"Birds","author":"Ada","version":"1.0","volume":0.5,
    "sounds":{"buzz":"b.wav","tweet":"t.mp3"}})");

TEST(SoundPacks, UnpacksThePackInItsFolder) {
    // gone.wav isn't in the pack, but only "tweet" names it, and a file named by an unknown event
    // isn't required.
    const auto unpacked =
        SoundPacks::unpack({file("birds/pack.json", R"({"id":"birds","name":"Birds","sounds":{
        "buzz":"door.wav","alert":"door.wav","tweet":"gone.wav"}})"),
                            file("birds/door.wav", soundWav), file("birds/extra.wav", soundWav)});
    EXPECT_EQ(unpacked.manifest.id, "birds");
    ASSERT_EQ(unpacked.files.size(), 1u); // named by two events, stored once; others left out
    EXPECT_EQ(textOf(unpacked.files.at("door.wav")), soundWav);

    const auto pack = [](const char* name) {
        return file(name, R"({"id":"p","name":"P","sounds":{"buzz":"b.wav"}})");
    };
    // The first manifest in list order wins, not the shallowest.
    EXPECT_EQ(packProblemOf({pack("birds/pack.json"), pack("pack.json"), file("b.wav", soundWav)}),
              "pack.json names \u201Cb.wav\u201D for buzz, but it isn't in the pack.");
    // One folder above pack.json is accepted, two are not, and a leading slash is refused as well,
    // even with the sound right beside the manifest.
    EXPECT_EQ(packProblemOf({pack("birds/more/pack.json"), file("birds/more/b.wav", soundWav)}),
              "pack.json is too deep in folders.");
    EXPECT_EQ(packProblemOf({pack("/pack.json"), file("/b.wav", soundWav)}),
              "pack.json is too deep in folders.");
    EXPECT_EQ(packProblemOf({pack("__MACOSX/pack.json"), pack(".hidden/pack.json"), file("b.wav", soundWav)}),
              "There's no pack.json in it.");
    EXPECT_EQ(packProblemOf({}), "There's no pack.json in it.");
    // A skin.json, even in a folder, outweighs a pack that would otherwise unpack, so the user is
    // told to install the file as a skin.
    EXPECT_EQ(packProblemOf({pack("pack.json"), file("b.wav", soundWav), file("deep/skin.json", "{}")}),
              "That's a skin. Install it as a skin.");
    // A file in a subfolder keeps its folder in its name and matches no plain file name.
    EXPECT_EQ(packProblemOf({pack("pack.json"), file("sub/b.wav", soundWav)}),
              "pack.json names \u201Cb.wav\u201D for buzz, but it isn't in the pack.");
    // The later of two entries with the same name is used.
    EXPECT_EQ(packProblemOf({pack("pack.json"), file("b.wav", soundWav), file("b.wav", "nope")}),
              "\u201Cb.wav\u201D isn't a WAV, MP3, or M4A sound.");
}

TEST(SoundPacks, UnpackingChecksSizesInOrder) {
    const std::string json = R"({"id":"p","name":"P","sounds":{"buzz":"b.wav"}})";
    // Trailing spaces leave the JSON valid, so only the size varies. The size must be at least
    // that of the JSON, or the unsigned subtraction wraps around.
    const auto padded = [&](std::size_t size) {
        return file("pack.json", json + std::string(size - json.size(), ' '));
    };
    // The manifest limit is inclusive: 65,536 bytes pass and 65,537 are reported as unreadable,
    // though the JSON itself is fine.
    EXPECT_EQ(packProblemOf({padded(65'536), file("b.wav", soundWav)}), "");
    EXPECT_EQ(packProblemOf({padded(65'537), file("b.wav", soundWav)}),
              "pack.json isn't readable. It needs an id, a name, and sounds.");
    EXPECT_EQ(packProblemOf({file("pack.json", R"({"id":"p","name":"P"})")}),
              "pack.json isn't readable. It needs an id, a name, and sounds.");
    // The name holds a byte that isn't valid UTF-8. It has to end in the same readable problem,
    // not in another exception.
    EXPECT_EQ(packProblemOf({file("pack.json", "{\"id\":\"p\",\"name\":\"\xFF\",\"sounds\":{}}")}),
              "pack.json isn't readable. It needs an id, a name, and sounds.");

    // Keeps the WAV header in front of the filler, so the entry is still recognised and only its
    // size is tested.
    const auto sized = [&](std::size_t size) {
        return file("b.wav", soundWav + std::string(size - soundWav.size(), 'x'));
    };
    EXPECT_EQ(packProblemOf({file("pack.json", json), sized(2'000'000)}), "");
    EXPECT_EQ(packProblemOf({file("pack.json", json), sized(2'000'001)}),
              "\u201Cb.wav\u201D is too big (at most 2 MB a sound).");
    // What is left of 5,000,000 bytes after the manifest and the sound, so the first case lands
    // exactly on the total and the second is one byte over. The extra file counts toward the total
    // although nothing names it. It's nearly 3 MB itself, which shows that the 2 MB limit is for
    // the sounds the manifest names.
    const std::size_t rest = 5'000'000 - json.size() - 2'000'000;
    EXPECT_EQ(
        packProblemOf({file("pack.json", json), sized(2'000'000), file("other", std::string(rest, 'o'))}),
        "");
    EXPECT_EQ(
        packProblemOf({file("pack.json", json), sized(2'000'000), file("other", std::string(rest + 1, 'o'))}),
        "A sound pack is at most 5 MB.");

    // With two missing files, the event that sorts first (alert before buzz) is named.
    EXPECT_EQ(packProblemOf(
                  {file("pack.json", R"({"id":"p","name":"P","sounds":{"buzz":"b.wav","alert":"a.wav"}})")}),
              "pack.json names \u201Ca.wav\u201D for alert, but it isn't in the pack.");
}

TEST(SoundPacks, APacksOwnNamesStandAsPiecesInItsProblem) {
    // A right-to-left name holding an override must not carry the app's words after it along.
    const std::string name = "\u05D0\u202E.wav";
    // The first case has a missing file, so the file name is the foreign piece. In the second the
    // file name "b/c" is refused, and the event name is the foreign piece.
    const struct {
        std::vector<Zip::File> entries;
        std::string outside;
    } cases[] = {
        {{file("pack.json", R"({"id":"p","name":"P","sounds":{"buzz":"b.wav"}})")}, "b.wav"},
        {{file("pack.json", R"({"id":"p","name":"P","sounds":{")" + name + R"(":"b/c"}})")}, name},
    };
    for (const auto& [entries, outside] : cases) {
        try {
            SoundPacks::unpack(entries);
            // Without this, a pack that unpacked would skip the checks below and pass.
            ADD_FAILURE() << "unpacked";
        } catch (const SoundPacks::Problem& problem) {
            std::vector<std::string> pieces;
            for (const auto& piece : problem.sentence().pieces()) {
                if (piece.outside) {
                    pieces.emplace_back(piece.text);
                }
            }
            // Exactly one outside piece is expected, holding the name and nothing else. If the
            // app's own words were merged into it, or the name were put into the plain text, the
            // lists would differ.
            EXPECT_EQ(pieces, std::vector<std::string>{outside}) << problem.description();
        }
    }
}

TEST(SoundPacks, ManifestProblems) {
    // Builds 33 names, k0 to k32, for one and the same file, so it's the names that are counted.
    // None of them is a known event, so the count must be checked before the search for known
    // sounds.
    const std::string tooMany = [] {
        std::string sounds;
        for (int i = 0; i < 33; ++i) {
            sounds += (i ? "," : "") + ("\"k" + std::to_string(i) + "\":\"b.wav\"");
        }
        return R"({"id":"p","name":"P","sounds":{)" + sounds + "}}";
    }();
    // Lengths are counted in characters, not bytes; a byte count would refuse this name of 64.
    std::string birds64; // 64 characters, 256 bytes
    for (int i = 0; i < 64; ++i) {
        birds64 += "\U0001F426";
    }
    // The values sit just past the limits: the long id has 33 characters and the long version 17.
    // An empty author is refused, though leaving the author out is fine. In the case with three
    // sounds, "a b.wav" is allowed since spaces are, so buzz is the first refused name in sorted
    // order, ahead of zzz with its .ogg file.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"id":"p","name":"P","sounds":{"buzz":"b.wav"}})", ""},
        {R"({"id":"abcdefghijklmnopqrstuvwxyzabcdefg","name":"P","sounds":{"buzz":"b.wav"}})",
         "The pack's id is lowercase letters, digits, and dashes, up to 32."},
        {R"({"id":"Birds","name":"P","sounds":{"buzz":"b.wav"}})",
         "The pack's id is lowercase letters, digits, and dashes, up to 32."},
        {R"({"id":"soft","name":"P","sounds":{"buzz":"b.wav"}})",
         "The id \u201Csoft\u201D is a built-in pack's."},
        {R"({"id":"p","name":"P","author":"","sounds":{"buzz":"b.wav"}})",
         "The pack's author is 1 to 64 characters on one line."},
        {R"({"id":"p","name":"two\nlines","sounds":{"buzz":"b.wav"}})",
         "The pack's name is 1 to 64 characters on one line."},
        {R"({"id":"p","name":"P","version":"12345678901234567","sounds":{"buzz":"b.wav"}})",
         "The pack's version is 1 to 16 characters on one line."},
        {R"({"id":"p","name":")" + birds64 + R"(","sounds":{"buzz":"b.wav"}})", ""},
        {R"({"id":"p","name":"P","volume":0,"sounds":{"buzz":"b.wav"}})", ""},
        {R"({"id":"p","name":"P","volume":1,"sounds":{"buzz":"b.wav"}})", ""},
        {R"({"id":"p","name":"P","volume":-0.1,"sounds":{"buzz":"b.wav"}})",
         "The pack's volume is from 0 to 1."},
        {R"({"id":"p","name":"P","volume":1.5,"sounds":{"buzz":"b.wav"}})",
         "The pack's volume is from 0 to 1."},
        {tooMany, "The pack names too many sounds."},
        {R"({"id":"p","name":"P","sounds":{"buzz":"../../x.wav"}})",
         "\u201Cbuzz\u201D names a file Velmorin won't use. Sounds are .wav, .mp3, or .m4a files in the "
         "pack, by plain names."},
        {R"({"id":"p","name":"P","sounds":{"zzz":"x.ogg","alert":"a b.wav","buzz":"/etc/x.wav"}})",
         "\u201Cbuzz\u201D names a file Velmorin won't use. Sounds are .wav, .mp3, or .m4a files in the "
         "pack, by plain names."},
        {R"({"id":"p","name":"P","sounds":{"tweet":"t.wav","chirp":"c.mp3"}})",
         "The pack has no sounds Velmorin knows. Name them doorOpen, imReceived, and so on."},
    };
    for (const auto& [json, sentence] : cases) {
        // No problem becomes an empty sentence, so good and bad manifests can share one table.
        EXPECT_EQ(SoundPacks::problem(manifest(json.c_str())).value_or("").sent(), sentence) << json;
    }
    // JSON can't express infinity or NaN, so the volume is set on the decoded record. NaN compares
    // false with both bounds, so a check written as "below 0 or above 1" would let it through.
    auto notFinite = manifest(R"({"id":"p","name":"P","sounds":{"buzz":"b.wav"}})");
    for (const double volume : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        notFinite.volume = volume;
        EXPECT_EQ(SoundPacks::problem(notFinite), Sentence("The pack's volume is from 0 to 1."));
    }
}

TEST(SoundPacks, RecognisesSoundsByTheirBytes) {
    using F = SoundPacks::Format;
    // An MPEG frame starts with eleven set bits: FF F1 and FF FB have them, FF D0 doesn't. The F1
    // header is also reported as mp3. The M4A literal is split after \x20, because the f of "ftyp"
    // is a hex digit and would be read as part of the escape. A RIFF header must reach the full
    // word WAVE, so stopping at "WAV" isn't enough.
    const std::pair<std::string, std::optional<F>> cases[] = {
        {soundWav, F::wav},
        {"ID3\x04 and more", F::mp3},
        {"\xFF\xF1\x50\x80", F::mp3},
        {"\xFF\xFB\x90\x00"s, F::mp3},
        {"\xFF\xD0\x00\x00"s, std::nullopt},
        {"\0\0\0\x20"
         "ftypM4A "s,
         F::m4a},
        {"RIF", std::nullopt},
        {"RIFF\0\0\0\0WAV"s, std::nullopt},
        {"OggS\0\0", std::nullopt},
    };
    for (const auto& [bytes, format] : cases) {
        EXPECT_EQ(SoundPacks::format(bytesOf(bytes)), format) << bytes;
    }
}

TEST(SoundPacks, FileNamesAndFolderIds) {
    // The ending is matched without regard to case, and spaces are allowed. An .aac name passes
    // too, though the problem sentence lists only three endings.
    for (const char* good : {"Door Open.WAV", "tone.aac", "a_b-c.m4a", "x.mp3"}) {
        EXPECT_TRUE(SoundPacks::isFileName(good)) << good;
    }
    // 61 letters and the four of ".wav" make 65 characters, which is too long.
    const std::string long65 = std::string(61, 'a') + ".wav";
    for (const std::string& bad : std::vector<std::string>{".hidden.wav", "wav", "a/b.wav", "a\\b.wav",
                                                           "x.ogg", "caf\u00E9.wav", long65, ""}) {
        EXPECT_FALSE(SoundPacks::isFileName(bad)) << bad;
    }
    // Letters become lowercase, a run of other characters becomes one dash, and dashes at the ends
    // go, so "My Birds!" gives "my-birds". With nothing left the id is "pack". The cut to 32 comes
    // after that trimming, so the last case keeps its 31 letters and a final dash. "Soft" gives
    // "soft", which the manifest check refuses as built-in: a folder's id isn't certain to be
    // usable.
    const std::pair<std::string, std::string> ids[] = {
        {"My Birds!", "my-birds"}, {"\u00DCn\u00EFcode", "n-code"},
        {"!!!", "pack"},           {"Chiptune", "chiptune"},
        {"Soft", "soft"},          {std::string(31, 'a') + " bbb", std::string(31, 'a') + "-"},
    };
    for (const auto& [folder, id] : ids) {
        EXPECT_EQ(SoundPacks::id(folder), id) << folder;
    }
}

TEST(SoundPacks, UnpacksAPackFileFromZip) {
    testing::ToolFolder folder;
    folder.write("Birds/pack.json", R"({"id":"birds","name":"Birds","sounds":{"imReceived":"in.wav"}})");
    folder.write("Birds/in.wav", soundWav + std::string(4000, '\0'));
    folder.write("Birds/.DS_Store", "junk");
    folder.run("zip -q -r birds.velsounds Birds");
    const auto unpacked = SoundPacks::unpack(folder.read("birds.velsounds"));
    // The zeros compress well, so the full size shows that the entry was inflated and not handed
    // over as stored.
    EXPECT_EQ(unpacked.files.at("in.wav").size(), soundWav.size() + 4000);

    // This goes through the overload that takes a whole archive, unlike packProblemOf, which
    // starts from its entries. It returns std::string() because the return statements of a lambda
    // must agree on one type.
    const auto problemOfFile = [](const Bytes& bytes) {
        try {
            SoundPacks::unpack(bytes);
            return std::string();
        } catch (const SoundPacks::Problem& problem) {
            return problem.description();
        }
    };
    EXPECT_EQ(problemOfFile(Bytes(100, 0)), "That isn't a zip file.");
    // As with skins, the size is checked before the bytes are read as a zip; these zeros aren't
    // one either.
    EXPECT_EQ(problemOfFile(Bytes(5'000'001, 0)), "A sound pack is at most 5 MB.");
    testing::ZipBuilder many;
    // 65 entries are one over the limit. There's no pack.json among them, so the sentence also
    // shows that the count is checked before the manifest is looked for.
    for (int i = 0; i < 65; ++i) {
        many.add("f" + std::to_string(i), "");
    }
    EXPECT_EQ(problemOfFile(many.build()), "It has too many files (65; at most 64).");
}

} // namespace
} // namespace velmorin
