// The desktop adapter's sounds: which sound an event and pack come to (keys, the default pack's
// fallback, the volumes), and the real output taking synthesised and installed sounds without an
// audio device and returning at once.
#include "app/platform/sound_output.hpp"
#include "app/shell/desktop_platform.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/sounds/sound_board.hpp"
#include "clientkit/tests/sounds/sound_fixtures.hpp"

#include <QElapsedTimer>

namespace velmorin {
namespace {

struct Played {
    std::string key;
    double volume;
    bool fromFile;
    bool operator==(const Played&) const = default;
};

struct RecordingOutput : SoundOutput {
    std::vector<Played>* played;
    explicit RecordingOutput(std::vector<Played>* into) : played(into) {}
    void play(const PlayableSound& sound) override {
        played->push_back(
            {sound.sound->key, sound.volume, std::holds_alternative<QString>(sound.sound->source)});
    }
};

class DesktopSounds : public testing::SoundBoardFixture {
protected:
    void installBells(double volume) {
        testing::writeFile(packPath("bells/pack.json"),
                           testing::manifest("bells", "Bells", R"("imReceived":"in.wav")",
                                             QStringLiteral(R"(,"volume":%1)").arg(volume)));
        testing::writeFile(packPath("bells/in.wav"), testing::wavOfSeconds(0.2));
    }

    std::vector<Played> played;
    DesktopPlatform platform{[] { return nullptr; }, std::make_unique<RecordingOutput>(&played)};
};

TEST_F(DesktopSounds, InstalledPacksPlayAtTheirOwnVolumeTimesTheBoards) {
    installBells(0.5);
    SoundBoard::setVolume(0.8);
    platform.play(SoundEvent::imReceived, "bells");
    platform.play(SoundEvent::imFirst, "bells"); // through the event's fallback file
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].key, "bells/imReceived");
    EXPECT_DOUBLE_EQ(played[0].volume, 0.4);
    EXPECT_TRUE(played[0].fromFile);
    EXPECT_EQ(played[1].key, "bells/imFirst");
}

TEST_F(DesktopSounds, BuiltInPacksAreSynthesisedAtFullPackVolume) {
    SoundBoard::setVolume(0.5);
    platform.play(SoundEvent::signOn, "soft");
    platform.play(SoundEvent::signOn, "mac"); // no system sounds here: the chiptune sound
    EXPECT_EQ(played, (std::vector<Played>{{"soft/signOn", 0.5, false}, {"mac/signOn", 0.5, false}}));
    EXPECT_TRUE(platform.sounds().holds("mac/signOn"));
}

TEST_F(DesktopSounds, AMissingPackPlaysTheDefaultCachedOnlyUnderTheDefaultsKey) {
    platform.play(SoundEvent::buzz, "gone");
    EXPECT_EQ(played, (std::vector<Played>{{"chiptune/buzz", 1.0, false}}));
    EXPECT_FALSE(platform.sounds().holds("gone/buzz"));
    EXPECT_TRUE(platform.sounds().holds("chiptune/buzz"));
    // The pack arrives later: it is found at the next call, without clearing anything.
    installBells(1.0);
    platform.play(SoundEvent::imReceived, "bells");
    EXPECT_EQ(played.back().key, "bells/imReceived");
    // A default pack that is not there itself plays nothing.
    SoundBoard::defaultPack = "alsoGone";
    platform.play(SoundEvent::buzz, "gone");
    EXPECT_EQ(played.size(), 2u);
}

TEST_F(DesktopSounds, ClearingTheCacheMakesChangedFilesHeard) {
    installBells(1.0);
    platform.play(SoundEvent::imReceived, "bells");
    installBells(0.25);
    platform.play(SoundEvent::imReceived, "bells");
    EXPECT_DOUBLE_EQ(played.back().volume, 1.0);
    SoundBoard::clearSoundCache();
    platform.play(SoundEvent::imReceived, "bells");
    EXPECT_DOUBLE_EQ(played.back().volume, 0.25);
}

TEST_F(DesktopSounds, TheDesktopOutputReturnsAtOnceWithoutAnAudioDevice) {
    testing::writeFile(packPath("beeps/pack.json"), testing::manifest("beeps", "Beeps", R"("buzz":"b.mp3")"));
    testing::writeFile(packPath("beeps/b.mp3"), testing::mp3Frames(40));
    DesktopPlatform real([] { return nullptr; });
    QElapsedTimer timer;
    timer.start();
    real.play(SoundEvent::imReceived, "chiptune");
    real.play(SoundEvent::buzz, "beeps");
    real.play(SoundEvent::buzz, "beeps");
    QTest::qWait(100);
    EXPECT_LT(timer.elapsed(), 2'000);
    EXPECT_TRUE(real.sounds().holds("beeps/buzz"));
}

} // namespace
} // namespace velmorin
