#pragma once
// The moments at which the client plays a sound. Sound packs, the synthesised packs and the sound
// settings are all keyed by these events; the raw value is the event's name wherever it is written.
#include "protocol/records/coding/record.hpp"

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

namespace velmorin {

enum class SoundEvent {
    doorOpen,
    doorClose,
    imReceived,
    imSent,
    buzz,
    imFirst,
    signOn,
    signOff,
    roomMessage,
    groupMessage,
    alert,
};

struct SoundEvents {
    SoundEvents() = delete;

    struct Info {
        SoundEvent event;
        std::string_view rawValue;
        std::string_view label;             // shown in the sound settings
        std::optional<SoundEvent> fallback; // plays when a pack has no sound for the event
        bool startsOff;                     // off until the member turns it on
    };

    // One row per event, in declaration order.
    static constexpr std::array<Info, 11> table{{
        {SoundEvent::doorOpen, "doorOpen", "A buddy signs on", std::nullopt, false},
        {SoundEvent::doorClose, "doorClose", "A buddy signs off", std::nullopt, false},
        {SoundEvent::imReceived, "imReceived", "IM received", std::nullopt, false},
        {SoundEvent::imSent, "imSent", "IM sent", std::nullopt, false},
        {SoundEvent::buzz, "buzz", "Buzz", std::nullopt, false},
        {SoundEvent::imFirst, "imFirst", "A new conversation starts", SoundEvent::imReceived, false},
        {SoundEvent::signOn, "signOn", "You sign on", SoundEvent::doorOpen, false},
        {SoundEvent::signOff, "signOff", "You sign off", SoundEvent::doorClose, false},
        {SoundEvent::roomMessage, "roomMessage", "Someone talks in a room", std::nullopt, true},
        {SoundEvent::groupMessage, "groupMessage", "Group chat message", SoundEvent::imReceived, false},
        {SoundEvent::alert, "alert", "Warnings and notices", SoundEvent::buzz, false},
    }};

    static constexpr const Info& info(SoundEvent event) { return table[static_cast<std::size_t>(event)]; }
    static constexpr std::string_view label(SoundEvent event) { return info(event).label; }
    static constexpr std::optional<SoundEvent> fallback(SoundEvent event) { return info(event).fallback; }
    static constexpr bool startsOff(SoundEvent event) { return info(event).startsOff; }

    // An IM arriving more than this many seconds after the conversation's last line starts a new one.
    static constexpr double newConversationGap = 900;

    using Time = std::chrono::system_clock::time_point;
    // The event an incoming instant message plays.
    static SoundEvent forIM(std::optional<Time> lastLineAt, Time now);
};

template <> struct WordSet<SoundEvent> {
    static constexpr auto words = [] {
        std::array<std::pair<SoundEvent, std::string_view>, SoundEvents::table.size()> words{};
        for (std::size_t i = 0; i < words.size(); ++i) {
            words[i] = {SoundEvents::table[i].event, SoundEvents::table[i].rawValue};
        }
        return words;
    }();
};

} // namespace velmorin
