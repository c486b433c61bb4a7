// Installing packs made with the real zip tool: the size limit, the length check, replacing an older
// copy, the kept package, the locker notices, and that a failed install leaves nothing behind.
#include "clientkit/sounds/sound_duration.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/sounds/sound_fixtures.hpp"

namespace velmorin {
namespace {

using testing::manifest;
using testing::wavOfSeconds;
using testing::zipPack;

class SoundInstallerTest : public testing::SoundBoardFixture {
protected:
    // Packages lie beside the packs folder, not in it, so they never show up in folderNames().
    QString package(const QString& name) const { return folder.filePath(name); }

    // The error code makes a missing packs folder read as empty instead of throwing. Dot names are
    // listed as well, so a leftover working folder would be noticed; sorting is needed because
    // directory order is unspecified.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(packs(), error)) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    }

    // Only a Problem becomes text. Another kind of exception escapes and fails the test, and a
    // success returns a word that matches no expected message.
    std::string failureOf(const QString& file) {
        try {
            SoundBoard::install(std::filesystem::path(file.toStdString()));
        } catch (const SoundPacks::Problem& problem) {
            return problem.description();
        }
        return "installed";
    }
};

Bytes bytes(const QByteArray& data) {
    return Bytes(data.begin(), data.end());
}

TEST(SoundDuration, ReadsEachFormatAndRefusesOthers) {
    EXPECT_NEAR(*soundDuration(bytes(wavOfSeconds(2.5))), 2.5, 1e-9);
    EXPECT_NEAR(*soundDuration(bytes(testing::mp3Frames(100))), 100 * 1152 / 44100.0, 1e-9);
    QByteArray mp4;
    // An MP4 box opens with its size, high byte first, counting these 8 bytes as well: the 20-byte
    // mvhd body makes a box of 28, and the moov around it one of 36.
    const auto box = [](const char* type, const QByteArray& body) {
        QByteArray out(4, '\0');
        const auto size = static_cast<uint32_t>(8 + body.size());
        out[0] = char(size >> 24), out[1] = char(size >> 16), out[2] = char(size >> 8), out[3] = char(size);
        return out + type + body;
    };
    QByteArray header(20, '\0');                      // version 0, flags, two dates, then scale and duration
    header[15] = char(0xe8), header[14] = char(0x03); // time scale 1000
    header[19] = char(0xb8), header[18] = char(0x0b); // duration 3000
    mp4 = box("ftyp", "M4A \0\0\0\0") + box("moov", box("mvhd", header));
    // The length is duration over time scale, 3000 / 1000.
    EXPECT_NEAR(*soundDuration(bytes(mp4)), 3.0, 1e-9);
    EXPECT_FALSE(soundDuration(bytes("not a sound at all")));
}

// The cut-off lies between 10.04 and 10.06 seconds, so a sound a few hundredths over still passes.
// A valid WAV with no samples counts as unplayable, not as a short sound.
TEST(SoundCheck, AcceptsUpToTenSecondsAndAHairMore) {
    EXPECT_EQ(SoundBoard::checkSound(bytes(wavOfSeconds(10.04))), std::nullopt);
    EXPECT_EQ(SoundBoard::checkSound(bytes(wavOfSeconds(10.06))), "It's longer than 10 seconds.");
    EXPECT_EQ(SoundBoard::checkSound(bytes(wavOfSeconds(0))), "Velmorin can't play it.");
    EXPECT_EQ(SoundBoard::checkSound(bytes("RIFF....WAVE")), "Velmorin can't play it.");
}

TEST_F(SoundInstallerTest, APackInstallsUnderItsIdKeepsItsPackageAndBecomesTheChoice) {
    std::vector<std::string> lockerCalls;
    SoundBoard::useLocker({[&](std::string_view kind, const std::string& id) {
                               lockerCalls.push_back("+" + std::string(kind) + ":" + id);
                           },
                           [&](std::string_view kind, const std::string& id) {
                               lockerCalls.push_back("-" + std::string(kind) + ":" + id);
                           }});
    // An older copy with the same id sits in a folder of another name. Installing has to match by
    // id, not by folder, or both copies would remain.
    testing::writeFile(packPath("Old Bells/pack.json"), manifest("bells", "Old", R"("imReceived":"a.wav")"));
    testing::writeFile(packPath("Old Bells/a.wav"), wavOfSeconds(0.2));
    zipPack(package("bells.velsounds"),
            {{"pack.json", manifest("bells", "Bells", R"("imReceived":"in.wav","imSent":"out.mp3")",
                                    R"(,"author":"Ann","volume":0.5)")},
             {"in.wav", wavOfSeconds(0.5)},
             {"out.mp3", testing::mp3Frames(20)}});
    const SoundBoard::Pack pack =
        SoundBoard::install(std::filesystem::path(package("bells.velsounds").toStdString()));
    EXPECT_EQ(pack.id, "bells");
    EXPECT_EQ(pack.author, "Ann");
    EXPECT_EQ(pack.volume, 0.5);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"bells"});
    EXPECT_EQ(choice, "bells");
    EXPECT_TRUE(SoundBoard::original(pack));
    // Reading the pack back from disk must give the same value install() returned.
    const auto listed = SoundBoard::installedPacks(packs());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front(), pack);
    SoundBoard::remove(pack);
    EXPECT_TRUE(folderNames().empty());
    // Replacing the older copy sends no removal notice: the locker hears of one arrival and one
    // removal.
    EXPECT_EQ(lockerCalls, (std::vector<std::string>{"+sounds:bells", "-sounds:bells"}));
}

TEST_F(SoundInstallerTest, RefusedPackagesLeaveNothingBehind) {
    const QString big = package("big.velsounds");
    // One byte over the limit, and not a zip at all: the size message shows that the size is
    // checked before the contents are read.
    testing::writeFile(big, QByteArray(5'000'001, 'x'));
    EXPECT_EQ(failureOf(big), "A sound pack is at most 5 MB.");

    // Both sounds are bad, but the message names just one of them, with its own reason.
    zipPack(package("long.velsounds"),
            {{"pack.json", manifest("long", "Long", R"("imReceived":"a.wav","imSent":"b.wav")")},
             {"a.wav", wavOfSeconds(12)},
             {"b.wav", testing::unplayableWav()}});
    EXPECT_EQ(failureOf(package("long.velsounds")), "\u201Ca.wav\u201D: It's longer than 10 seconds.");
    zipPack(package("bad.velsounds"), {{"pack.json", manifest("bad", "Bad", R"("imReceived":"b.wav")")},
                                       {"b.wav", testing::unplayableWav()}});
    EXPECT_EQ(failureOf(package("bad.velsounds")), "\u201Cb.wav\u201D: Velmorin can't play it.");
    // After three refusals there is no pack folder, whole or partial, and the choice was never
    // touched.
    EXPECT_TRUE(folderNames().empty());
    EXPECT_FALSE(choice);
}

// The limit itself is allowed. These bytes are no zip, so the install still fails, and only the
// size message is ruled out.
TEST_F(SoundInstallerTest, AFiveMillionBytePackagePassesTheSizeCheck) {
    const QString exact = package("exact.velsounds");
    testing::writeFile(exact, QByteArray(5'000'000, 'x'));
    EXPECT_NE(failureOf(exact), "A sound pack is at most 5 MB.");
}

// The built-in pack comes first in packs(), and the second removal deletes a folder that has no
// manifest. Neither may reach the removal hook.
TEST_F(SoundInstallerTest, RemovingABuiltInOrAnOlderLayoutPackTellsTheLockerNothing) {
    bool told = false;
    SoundBoard::useLocker({{}, [&](std::string_view, const std::string&) { told = true; }});
    testing::writeFile(packPath("old/imReceived.wav"), wavOfSeconds(0.1));
    SoundBoard::remove(SoundBoard::packs().front());
    SoundBoard::remove(SoundBoard::installedPacks(packs()).front());
    EXPECT_TRUE(folderNames().empty());
    EXPECT_FALSE(told);
}

} // namespace
} // namespace velmorin
