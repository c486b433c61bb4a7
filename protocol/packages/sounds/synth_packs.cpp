/*
 * Holds the melodies of the two synthesised packs as constant tables and looks them up by event.
 * Each pack has its note arrays first, then a table of rows joining an event to its notes, wave
 * and volume. Lookup uses the event's enum value as the row index without searching, which is why
 * each table is checked for order at compile time.
 */
#include "protocol/packages/sounds/synth_packs.hpp"

#include <array>

namespace velmorin {
namespace {

using Note = SynthPacks::Note;
using Sound = SynthPacks::Sound;
using enum SynthPacks::Wave;

struct Row {
    SoundEvent event;
    Sound sound;
};

// Each table lists every event in declaration order, so an event indexes its row.
template <std::size_t N> constexpr bool inEventOrder(const std::array<Row, N>& rows) {
    // A row left out of a table's braces is zero-filled and so reads as doorOpen, which fails here
    // at any index but 0.
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(rows[i].event) != i) {
            return false;
        }
    }
    // Catches an event added to the shared event table but not to this pack.
    return N == SoundEvents::table.size();
}

namespace chiptuneTable {
// The rows hold spans over these arrays, not copies, so the arrays must live as long as the
// tables. The notes here last 0.09 + 0.09 + 0.16 = 0.34 seconds.
constexpr Note doorOpen[]{{523, 0.09}, {659, 0.09}, {784, 0.16}};
constexpr Note doorClose[]{{784, 0.09}, {587, 0.09}, {392, 0.18}};
constexpr Note imReceived[]{{988, 0.07}, {1319, 0.12}};
constexpr Note imSent[]{{1175, 0.05}};
constexpr Note buzz[]{{220, 0.06}, {180, 0.06}, {220, 0.06}, {180, 0.06}, {220, 0.06}, {180, 0.12}};
constexpr Note imFirst[]{{784, 0.06}, {988, 0.06}, {1319, 0.14}};
constexpr Note signOn[]{{392, 0.08}, {523, 0.08}, {659, 0.08}, {784, 0.2}};
constexpr Note signOff[]{{784, 0.08}, {659, 0.08}, {523, 0.08}, {392, 0.2}};
// One 0.04 second note, paired below with the table's lowest volume, 0.025.
constexpr Note roomMessage[]{{1568, 0.04}};
constexpr Note groupMessage[]{{880, 0.06}, {1175, 0.1}};
constexpr Note alert[]{{660, 0.1}, {440, 0.1}, {660, 0.1}, {440, 0.16}};

constexpr std::array<Row, 11> table{{
    {SoundEvent::doorOpen, {doorOpen, triangle, 0.08}},
    {SoundEvent::doorClose, {doorClose, triangle, 0.08}},
    {SoundEvent::imReceived, {imReceived, square, 0.04}},
    {SoundEvent::imSent, {imSent, sine, 0.05}},
    {SoundEvent::buzz, {buzz, square, 0.06}},
    {SoundEvent::imFirst, {imFirst, square, 0.04}},
    {SoundEvent::signOn, {signOn, triangle, 0.08}},
    {SoundEvent::signOff, {signOff, triangle, 0.08}},
    {SoundEvent::roomMessage, {roomMessage, square, 0.025}},
    {SoundEvent::groupMessage, {groupMessage, square, 0.035}},
    {SoundEvent::alert, {alert, square, 0.05}},
}};
static_assert(inEventOrder(table));
} // namespace chiptuneTable

namespace softTable {
constexpr Note doorOpen[]{{440, 0.12}, {554, 0.18}};
constexpr Note doorClose[]{{554, 0.12}, {440, 0.2}};
constexpr Note imReceived[]{{880, 0.1}, {1047, 0.16}};
constexpr Note imSent[]{{1047, 0.06}};
constexpr Note buzz[]{{196, 0.08}, {165, 0.08}, {196, 0.08}, {165, 0.14}};
constexpr Note imFirst[]{{659, 0.1}, {880, 0.1}, {1047, 0.18}};
constexpr Note signOn[]{{392, 0.12}, {494, 0.12}, {587, 0.22}};
constexpr Note signOff[]{{587, 0.12}, {494, 0.12}, {392, 0.24}};
constexpr Note roomMessage[]{{1319, 0.06}};
constexpr Note groupMessage[]{{784, 0.1}, {988, 0.14}};
constexpr Note alert[]{{523, 0.14}, {392, 0.22}};

// Sine throughout except buzz and alert, which use triangle and the two highest volumes.
constexpr std::array<Row, 11> table{{
    {SoundEvent::doorOpen, {doorOpen, sine, 0.06}},
    {SoundEvent::doorClose, {doorClose, sine, 0.06}},
    {SoundEvent::imReceived, {imReceived, sine, 0.05}},
    {SoundEvent::imSent, {imSent, sine, 0.035}},
    {SoundEvent::buzz, {buzz, triangle, 0.08}},
    {SoundEvent::imFirst, {imFirst, sine, 0.05}},
    {SoundEvent::signOn, {signOn, sine, 0.06}},
    {SoundEvent::signOff, {signOff, sine, 0.06}},
    {SoundEvent::roomMessage, {roomMessage, sine, 0.025}},
    {SoundEvent::groupMessage, {groupMessage, sine, 0.045}},
    {SoundEvent::alert, {alert, triangle, 0.07}},
}};
static_assert(inEventOrder(table));
} // namespace softTable

} // namespace

// The reference is to a constant with static lifetime, so callers may keep it. The index is
// unchecked: the event must be a declared one.
const Sound& SynthPacks::chiptune(SoundEvent event) {
    return chiptuneTable::table[static_cast<std::size_t>(event)].sound;
}

const Sound& SynthPacks::soft(SoundEvent event) {
    return softTable::table[static_cast<std::size_t>(event)].sound;
}

// The match is exact, so "Soft", "mac" and an empty name all get chiptune.
const Sound& SynthPacks::sound(SoundEvent event, std::string_view pack) {
    return pack == "soft" ? soft(event) : chiptune(event);
}

} // namespace velmorin
