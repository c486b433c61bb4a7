/*
 * Checks which sound event an instant message raises, the words, fallbacks and defaults of the
 * events, and the choice of synthesized sound for an event and a pack id. The time cases pass both
 * moments in, so they don't depend on the clock. The loops run over the full list of event words,
 * so a newly added event is checked as well.
 */
#include "protocol/packages/sounds/sound_event.hpp"
#include "protocol/packages/sounds/synth_packs.hpp"
#include "protocol/records/coding/json_coding.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace std::chrono_literals;

TEST(SoundEvent, ForIM) {
    const SoundEvents::Time now{std::chrono::seconds(1'700'000'000)};
    EXPECT_EQ(SoundEvents::forIM(std::nullopt, now), SoundEvent::imFirst);
    // The gap is inclusive: exactly 900 seconds after the last message still counts as the same
    // conversation, and one millisecond more starts a new one. A last message in the future, as
    // after a clock change, counts as recent.
    EXPECT_EQ(SoundEvents::forIM(now - 900s, now), SoundEvent::imReceived);
    EXPECT_EQ(SoundEvents::forIM(now - 900001ms, now), SoundEvent::imFirst);
    EXPECT_EQ(SoundEvents::forIM(now + 5s, now), SoundEvent::imReceived);
}

TEST(SoundEvent, WordsAndProperties) {
    EXPECT_EQ(fromWord<SoundEvent>("doorOpen"), SoundEvent::doorOpen);
    EXPECT_EQ(fromWord<SoundEvent>("DoorOpen"), std::nullopt);
    EXPECT_EQ(encodeValue(SoundEvent::groupMessage), nlohmann::json("groupMessage"));
    EXPECT_EQ(decodeValue<SoundEvent>(nlohmann::json("alert")), SoundEvent::alert);
    EXPECT_THROW(decodeValue<SoundEvent>(nlohmann::json("Alert")), DecodeError);

    int startingOff = 0;
    for (const SoundEvent event : allWords<SoundEvent>()) {
        const auto fallback = SoundEvents::fallback(event);
        // No fallback has a fallback of its own: the chain is at most one step long.
        EXPECT_TRUE(!fallback || !SoundEvents::fallback(*fallback)) << wordOf(event);
        startingOff += SoundEvents::startsOff(event) ? 1 : 0;
    }
    // The count together with the next line pins roomMessage as the one event that starts off;
    // another one would make the count 2.
    EXPECT_EQ(startingOff, 1);
    EXPECT_TRUE(SoundEvents::startsOff(SoundEvent::roomMessage));
    EXPECT_EQ(SoundEvents::fallback(SoundEvent::roomMessage), std::nullopt);
    EXPECT_EQ(SoundEvents::fallback(SoundEvent::alert), SoundEvent::buzz);
    EXPECT_EQ(SoundEvents::label(SoundEvent::imFirst), "A new conversation starts");
}

TEST(SynthPacks, ChoosesTheTableByExactPackId) {
    const auto& chipBuzz = SynthPacks::sound(SoundEvent::buzz, "chiptune");
    ASSERT_EQ(chipBuzz.notes.size(), 6u);
    EXPECT_EQ(chipBuzz.wave, SynthPacks::Wave::square);
    EXPECT_EQ(chipBuzz.notes[4].frequency, 220);
    EXPECT_EQ(chipBuzz.notes[5].frequency, 180);
    EXPECT_EQ(chipBuzz.notes[5].duration, 0.12);
    EXPECT_EQ(SynthPacks::sound(SoundEvent::buzz, "soft").notes.size(), 4u);
    EXPECT_EQ(SynthPacks::sound(SoundEvent::buzz, "soft").wave, SynthPacks::Wave::triangle);

    const auto& softSent = SynthPacks::sound(SoundEvent::imSent, "soft");
    ASSERT_EQ(softSent.notes.size(), 1u);
    EXPECT_EQ(softSent.notes[0].frequency, 1047);
    EXPECT_EQ(softSent.notes[0].duration, 0.06);
    EXPECT_EQ(softSent.volume, 0.035);
    EXPECT_EQ(softSent.wave, SynthPacks::Wave::sine);

    for (const char* other : {"Soft", "mac", "birds", ""}) {
        // Compares addresses, not values: an id that isn't known exactly, "Soft" with a capital
        // included, gets the very entry of the chiptune table. So sound() has to hand out a
        // reference to that table's entry; a copy would fail here.
        EXPECT_EQ(&SynthPacks::sound(SoundEvent::alert, other), &SynthPacks::chiptune(SoundEvent::alert))
            << other;
    }
    for (const SoundEvent event : allWords<SoundEvent>()) {
        // Both tables need notes for each event, since a lookup has no way to report a missing
        // sound.
        EXPECT_FALSE(SynthPacks::chiptune(event).notes.empty());
        EXPECT_FALSE(SynthPacks::soft(event).notes.empty());
    }
}

} // namespace
} // namespace velmorin
