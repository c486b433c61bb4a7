#pragma once
// How others see a member: availability, custom status line and current activity.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

enum class Status { online, away, idle, offline };

template <> struct WordSet<Status> {
    static constexpr std::array words{
        std::pair{Status::online, std::string_view{"online"}},
        std::pair{Status::away, std::string_view{"away"}},
        std::pair{Status::idle, std::string_view{"idle"}},
        std::pair{Status::offline, std::string_view{"offline"}},
    };
};

struct CustomStatus {
    OutsideWords text;
    std::optional<OutsideWords> emoji;
    std::optional<bool> busy;
    std::optional<int64_t> until;

    // The longest status text, in characters.
    static constexpr int64_t maximumLength = 60;
    // Ready-made statuses, in the order the status sheet offers them.
    static const std::vector<CustomStatus> presets;

    static constexpr auto fields() {
        return Fields{
            field("text", &CustomStatus::text),
            field("emoji", &CustomStatus::emoji),
            field("busy", &CustomStatus::busy),
            field("until", &CustomStatus::until),
        };
    }
};

struct Activity {
    std::string kind;
    OutsideWords title;
    std::optional<OutsideWords> detail;
    std::optional<std::string> source;
    std::optional<std::string> url;
    std::optional<std::string> app;

    // Kind words, an open set: other kinds travel and are held.
    static constexpr std::string_view music = "music";
    static constexpr std::string_view game = "game";
    static constexpr std::string_view watching = "watching";
    static constexpr std::string_view live = "live";

    // The longest title, detail or source after cleaning, in characters.
    static constexpr int64_t maximumLength = 100;

    // The emoji for the kind.
    std::string_view emoji() const;
    // The title of the button that opens the link.
    std::string_view actionTitle() const;
    // The one-line description shown in lists and windows.
    OutsideWords shown() const;
    // A copy fit to be shown to others (one-line clean texts, an https link, no app), or nothing when
    // nothing worth showing is left.
    std::optional<Activity> cleaned() const;

    static constexpr auto fields() {
        return Fields{
            field("kind", &Activity::kind),     field("title", &Activity::title),
            field("detail", &Activity::detail), field("source", &Activity::source),
            field("url", &Activity::url),       field("app", &Activity::app),
        };
    }
};

inline const std::vector<CustomStatus> CustomStatus::presets = {
    {.text = "Be right back", .emoji = "\u23F3"},
    {.text = "Busy", .emoji = "\u26D4\uFE0F", .busy = true},
    {.text = "On the phone", .emoji = "\U0001F4DE", .busy = true},
    {.text = "Not at my desk", .emoji = "\U0001F6B6"},
    {.text = "Out to lunch", .emoji = "\U0001F354"},
    {.text = "Stepped out", .emoji = "\U0001F45F"},
    {.text = "Gaming", .emoji = "\U0001F3AE", .busy = true},
    {.text = "Listening to music", .emoji = "\U0001F3A7"},
    {.text = "On vacation", .emoji = "\U0001F3DD\uFE0F"},
    {.text = "Sleeping", .emoji = "\U0001F634", .busy = true},
};

struct Presence {
    OutsideWords name;
    std::optional<int64_t> number;
    Status status{};
    std::optional<OutsideWords> awayMessage;
    std::string avatar;
    std::optional<bool> pending;
    std::optional<int64_t> idleSince;
    std::optional<CustomStatus> custom;
    std::optional<Activity> activity;
    std::optional<int64_t> warning;
    std::optional<std::string> icon;
    std::optional<bool> newMember;
    std::optional<std::string> classic;

    static constexpr auto fields() {
        return Fields{
            field("name", &Presence::name),           field("number", &Presence::number),
            field("status", &Presence::status),       field("awayMessage", &Presence::awayMessage),
            field("avatar", &Presence::avatar),       field("pending", &Presence::pending),
            field("idleSince", &Presence::idleSince), field("custom", &Presence::custom),
            field("activity", &Presence::activity),   field("warning", &Presence::warning),
            field("icon", &Presence::icon),           field("newMember", &Presence::newMember),
            field("classic", &Presence::classic),
        };
    }
};

} // namespace velmorin
