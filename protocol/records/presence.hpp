#pragma once
// How others see a member: availability, custom status line and current activity.
#include "protocol/records/coding/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmorin {

enum class Status { online, away, idle, offline };

template <>
struct WordSet<Status> {
    static constexpr std::array words{
        std::pair{Status::online, std::string_view{"online"}},
        std::pair{Status::away, std::string_view{"away"}},
        std::pair{Status::idle, std::string_view{"idle"}},
        std::pair{Status::offline, std::string_view{"offline"}},
    };
};

struct CustomStatus {
    std::string text;
    std::optional<std::string> emoji;
    std::optional<bool> busy;
    std::optional<int64_t> until;

    static constexpr auto fields() {
        return std::tuple{
            field("text", &CustomStatus::text),
            field("emoji", &CustomStatus::emoji),
            field("busy", &CustomStatus::busy),
            field("until", &CustomStatus::until),
        };
    }
};

struct Activity {
    std::string kind;
    std::string title;
    std::optional<std::string> detail;
    std::optional<std::string> source;
    std::optional<std::string> url;
    std::optional<std::string> app;

    static constexpr auto fields() {
        return std::tuple{
            field("kind", &Activity::kind),     field("title", &Activity::title), field("detail", &Activity::detail),
            field("source", &Activity::source), field("url", &Activity::url),     field("app", &Activity::app),
        };
    }
};

struct Presence {
    std::string name;
    std::optional<int64_t> number;
    Status status{};
    std::optional<std::string> awayMessage;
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
        return std::tuple{
            field("name", &Presence::name),
            field("number", &Presence::number),
            field("status", &Presence::status),
            field("awayMessage", &Presence::awayMessage),
            field("avatar", &Presence::avatar),
            field("pending", &Presence::pending),
            field("idleSince", &Presence::idleSince),
            field("custom", &Presence::custom),
            field("activity", &Presence::activity),
            field("warning", &Presence::warning),
            field("icon", &Presence::icon),
            field("newMember", &Presence::newMember),
            field("classic", &Presence::classic),
        };
    }
};

} // namespace velmorin
