// The renderer against worked samples: clipping, the envelope, the three waves and the header.
#include "clientkit/sounds/chiptune.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velmorin {
namespace {

using Wave = SynthPacks::Wave;

// Samples start after the 44-byte header, two bytes each, low byte first. Going through uint8_t
// keeps a byte above 0x7f from sign-extending into the other; the last cast restores the sign, so
// bytes AB C3 make 50091, read as -15445.
int16_t sampleAt(const QByteArray& wav, qsizetype index) {
    const auto low = static_cast<uint8_t>(wav[44 + 2 * index]);
    const auto high = static_cast<uint8_t>(wav[45 + 2 * index]);
    return static_cast<int16_t>(low | (high << 8));
}

uint32_t word(const QByteArray& wav, qsizetype at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(wav[at + i]);
    }
    return value;
}

// A tenth of a second at 22050 Hz is 2205 samples, or 4410 bytes after the header.
TEST(Chiptune, SquareNoteMatchesWorkedSamples) {
    const std::vector<SynthPacks::Note> note{{440, 0.1}};
    const QByteArray wav = Chiptune::render(note, Wave::square, 0.5);
    ASSERT_EQ(wav.size(), 4454);
    EXPECT_EQ(wav.first(4), "RIFF");
    EXPECT_EQ(word(wav, 4), 36u + 2 * 2205);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(word(wav, 24), 22050u);
    EXPECT_EQ(word(wav, 28), 44100u);
    EXPECT_EQ(word(wav, 40), 2u * 2205);
    // Half of 32767 truncates to 16383, then the level falls by a factor of e every 441 samples.
    // Half a period at 440 Hz lasts about 25.06 samples, so sample 25 is still high and 26 is the
    // first low one.
    EXPECT_EQ(sampleAt(wav, 0), 16383);
    EXPECT_EQ(sampleAt(wav, 1), 16346);
    EXPECT_EQ(sampleAt(wav, 2), 16309);
    EXPECT_EQ(sampleAt(wav, 25), 15480);
    EXPECT_EQ(sampleAt(wav, 26), -15445);
    EXPECT_EQ(sampleAt(wav, 2204), -110);
}

TEST(Chiptune, LoudNotesClipUntilTheEnvelopeBringsThemDown) {
    const std::vector<SynthPacks::Note> note{{440, 0.1}};
    const QByteArray wav = Chiptune::render(note, Wave::square, 2.0);
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(sampleAt(wav, i), 32767);
    }
    // The envelope has to work on the unclipped 65534: clipping first would leave about -222 here
    // instead of -444.
    EXPECT_EQ(sampleAt(wav, 2202), -444);
    EXPECT_EQ(sampleAt(wav, 2203), -443);
    EXPECT_EQ(sampleAt(wav, 2204), -442);
}

// A triangle starts at its peak and a sine at zero. One sample is 0.01995 of a period, so the
// triangle has dropped to about 0.92 of the envelope.
TEST(Chiptune, TriangleAndSineStartWhereTheirShapesDo) {
    const std::vector<SynthPacks::Note> note{{440, 0.1}};
    const QByteArray triangle = Chiptune::render(note, Wave::triangle, 0.5);
    EXPECT_EQ(sampleAt(triangle, 0), 16383);
    EXPECT_EQ(sampleAt(triangle, 1), 15041);
    const QByteArray sine = Chiptune::render(note, Wave::sine, 0.5);
    EXPECT_EQ(sampleAt(sine, 0), 0);
    EXPECT_EQ(sampleAt(sine, 1), 2044);
}

TEST(Chiptune, SampleCountsTruncateAndNotesFollowDirectly) {
    struct Case {
        std::vector<SynthPacks::Note> notes;
        qsizetype samples;
    };
    // 0.09 s is 1984.5 samples and gives 1984; 0.00004 s is 0.88 and gives none. The six-note tune
    // is 5 * 1323 + 2646 = 9261, with no gap between notes.
    const std::vector<Case> cases{
        {{}, 0},
        {{{440, 0.00004}}, 0},
        {{{440, 0.09}}, 1984},
        {{{440, 0.06}}, 1323},
        {{{440, 0.12}}, 2646},
        {{{440, 0.06}, {494, 0.06}, {523, 0.06}, {587, 0.06}, {659, 0.06}, {698, 0.12}}, 9261},
        // Lengths no table has: nothing, rather than a wrong header.
        {{{440, -1}, {440, std::numeric_limits<double>::infinity()}}, 0},
    };
    for (const Case& c : cases) {
        const QByteArray wav = Chiptune::render(c.notes, Wave::square, 0.3);
        EXPECT_EQ(wav.size(), 44 + 2 * c.samples);
        EXPECT_EQ(word(wav, 4), 36 + 2 * c.samples);
        EXPECT_EQ(word(wav, 40), 2 * c.samples);
    }
}

} // namespace
} // namespace velmorin
