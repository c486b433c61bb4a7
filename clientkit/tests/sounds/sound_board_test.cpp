// The sound board: switches and volume in the settings, the packs it lists and the file that sounds
// an event, the pack that plays now, and play/preview reaching the platform.
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "clientkit/tests/sounds/sound_fixtures.hpp"

namespace velmorin {
namespace {

using testing::manifest;
using testing::writeFile;

// SoundBoard's settings, packs folder and choice are static, so these tests rely on the fixture to
// point them at its own before each test and to clear them after.
class SoundBoardTest : public testing::SoundBoardFixture {};

// Keeps the plays in call order with the pack each was asked for; the other requests are dropped.
struct RecordingPlatform : ClientPlatform {
    std::vector<std::pair<SoundEvent, std::string>> played;
    void play(SoundEvent event, const std::string& pack) override { played.emplace_back(event, pack); }
    void open(const QUrl&) override {}
    void requestAttention() override {}
    void activate() override {}
};

std::vector<std::string> ids(const std::vector<SoundBoard::Pack>& packs) {
    std::vector<std::string> out;
    for (const auto& pack : packs) {
        out.push_back(pack.id);
    }
    return out;
}

// The setting lists the events that are off, sorted by name. The first change writes the default
// out too, which is why roomMessage appears beside imSent though nothing here turned it off.
TEST_F(SoundBoardTest, EventSwitchesStartWithRoomMessagesOffAndStoreSorted) {
    EXPECT_TRUE(SoundBoard::isOn(SoundEvent::imSent));
    EXPECT_FALSE(SoundBoard::isOn(SoundEvent::roomMessage));
    SoundBoard::set(SoundEvent::imSent, false);
    EXPECT_EQ(defaults->strings("sounds.off"), (std::vector<std::string>{"imSent", "roomMessage"}));
    SoundBoard::set(SoundEvent::roomMessage, true);
    SoundBoard::set(SoundEvent::imSent, true);
    EXPECT_EQ(defaults->strings("sounds.off"), std::vector<std::string>{});
    // Once everything is switched on, the empty list must not be taken for a missing setting, or
    // room messages would fall silent again.
    EXPECT_TRUE(SoundBoard::isOn(SoundEvent::roomMessage));
}

TEST_F(SoundBoardTest, VolumeIsClampedOnWritingAndReadsOneWhenNotANumber) {
    const std::vector<std::pair<double, double>> cases{{1.7, 1.0}, {-0.2, 0.0}, {0.35, 0.35}};
    for (const auto& [written, stored] : cases) {
        SoundBoard::setVolume(written);
        EXPECT_EQ(defaults->number("sounds.volume"), stored);
    }
    // Text where a number belongs reads as full volume, not as silence.
    defaults->set("sounds.volume", "loud");
    EXPECT_EQ(SoundBoard::volume(), 1.0);
}

// Two folders claim the id "twin" and only the one in folder a is listed. Names sort without
// regard to case and with digits read as numbers, so "pack 9" comes before "Pack 10".
TEST_F(SoundBoardTest, PacksListBuiltInsThenInstalledInFileBrowserOrder) {
    const QString sound = R"("imReceived":"a.wav")";
    writeFile(packPath("b/pack.json"), manifest("twin", "From b", sound));
    writeFile(packPath("a/pack.json"), manifest("twin", "From a", sound));
    writeFile(packPath("x/pack.json"), manifest("ten", "Pack 10", sound));
    writeFile(packPath("y/pack.json"), manifest("nine", "pack 9", sound));
    // These three add nothing to the list: a folder that would repeat the built-in chiptune, a dot
    // folder even with a good manifest, and a manifest that doesn't parse.
    writeFile(packPath("Chiptune/imReceived.wav"), testing::wavOfSeconds(0.1));
    writeFile(packPath(".installing-X/pack.json"), manifest("hidden", "Hidden", sound));
    writeFile(packPath("broken/pack.json"), "{not json");
    const auto packs = SoundBoard::packs();
    EXPECT_EQ(ids(packs), (std::vector<std::string>{"chiptune", "soft", "twin", "nine", "ten"}));
    EXPECT_EQ(packs[2].name, "From a");
    // The flag is static and outlives the test; the fixture's SetUp turns it off again.
    SoundBoard::hasMacPack = true;
    EXPECT_EQ(SoundBoard::packs().front().name, "Mac");
}

TEST_F(SoundBoardTest, EventFilesComeFromTheManifestOrTheOlderLayoutWithFallbacks) {
    // With no manifest, files are found by event name, and the WAV wins over the MP3 for the same
    // event.
    writeFile(packPath("old/imReceived.mp3"), testing::mp3Frames(2));
    writeFile(packPath("old/imReceived.wav"), testing::wavOfSeconds(0.1));
    writeFile(packPath("caf/imReceived.caf"), "caf");
    writeFile(packPath("named/pack.json"), manifest("named", "Named", R"("doorOpen":"door.wav")"));
    std::map<std::string, SoundBoard::Pack> byId;
    for (const auto& pack : SoundBoard::installedPacks(packs())) {
        byId[pack.id] = pack;
    }
    // The lookup uses at(), so a pack that wasn't listed throws here instead of passing as "none".
    const auto fileName = [&byId](SoundEvent event, const std::string& id) {
        const auto file = SoundBoard::file(event, byId.at(id));
        return file ? file->filename().string() : std::string("none");
    };
    EXPECT_EQ(fileName(SoundEvent::imReceived, "old"), "imReceived.wav");
    // An event without a sound of its own borrows a related one: imFirst and groupMessage take
    // imReceived, signOn takes doorOpen, while imSent has none to borrow in this pack. The
    // manifest's file name is returned as it stands; door.wav is never written.
    EXPECT_EQ(fileName(SoundEvent::imFirst, "caf"), "imReceived.caf");
    EXPECT_EQ(fileName(SoundEvent::groupMessage, "caf"), "imReceived.caf");
    EXPECT_EQ(fileName(SoundEvent::signOn, "named"), "door.wav");
    EXPECT_EQ(fileName(SoundEvent::imSent, "named"), "none");
    // A built-in pack has no file to offer, so callers must handle an empty result.
    EXPECT_FALSE(SoundBoard::file(SoundEvent::imSent, SoundBoard::packs().front()));
}

// No choice, the Mac pack where there is none, and a pack not installed each give the default
// pack.
TEST_F(SoundBoardTest, TheCurrentPackFallsBackWhenTheChoiceIsGoneOrMissingHere) {
    EXPECT_EQ(SoundBoard::currentPack(), "chiptune");
    choice = "mac";
    EXPECT_EQ(SoundBoard::currentPack(), "chiptune");
    choice = "soft";
    EXPECT_EQ(SoundBoard::currentPack(), "soft");
    choice = "bells";
    EXPECT_EQ(SoundBoard::currentPack(), "chiptune");
    // Falling back leaves the stored choice alone, so "bells" takes effect as soon as its folder
    // appears, without being chosen again.
    writeFile(packPath("bells/pack.json"), manifest("bells", "Bells", R"("imReceived":"a.wav")"));
    EXPECT_EQ(SoundBoard::currentPack(), "bells");
}

TEST_F(SoundBoardTest, PlayHonoursTheSwitchesAndPreviewDoesNot) {
    auto platform = std::make_shared<RecordingPlatform>();
    Platform::setCurrent(platform);
    choice = "soft";
    // Dropped, as room messages start switched off; the first buzz gets through and the second is
    // stopped by the master switch.
    SoundBoard::play(SoundEvent::roomMessage);
    SoundBoard::play(SoundEvent::buzz);
    SoundBoard::enabled = false;
    SoundBoard::play(SoundEvent::buzz);
    SoundBoard::preview(SoundEvent::roomMessage);
    SoundBoard::preview(SoundEvent::imSent, "bells");
    // Clearing the platform keeps later tests from reaching this one and lets the last preview run
    // with nobody to play it. The recorder stays readable through the pointer held here.
    Platform::setCurrent(nullptr);
    SoundBoard::preview(SoundEvent::imSent);
    using Played = std::pair<SoundEvent, std::string>;
    EXPECT_EQ(platform->played, (std::vector<Played>{{SoundEvent::buzz, "soft"},
                                                     {SoundEvent::roomMessage, "soft"},
                                                     {SoundEvent::imSent, "bells"}}));
}

// The old setting holds a name, so it is turned into an id and then removed. The second call finds
// a choice already made and must leave it as it is.
TEST_F(SoundBoardTest, ALegacyChoiceMovesOnceAndNeverOverAChoiceMade) {
    defaults->set("sounds.pack", "My Bells");
    SoundBoard::adoptLegacyChoice();
    EXPECT_FALSE(defaults->contains("sounds.pack"));
    EXPECT_EQ(choice, SoundPacks::id("My Bells"));
    defaults->set("sounds.pack", "Chiptune");
    SoundBoard::adoptLegacyChoice();
    EXPECT_EQ(choice, SoundPacks::id("My Bells"));
}

} // namespace
} // namespace velmorin
