// The server's information for its operators, the order of release versions and the labels of
// client and platform counts.
#include "protocol/records/admin/admin_app_waiting.hpp"
#include "protocol/records/admin/admin_server_info.hpp"
#include "protocol/records/admin/version_order.hpp"
#include "protocol/tests/admin_test_support.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmorin {
namespace {

// Holds the required members and none of the optional ones. The tests below change one member at a
// time or expect this very text back from the encoder, so an optional key added here would break
// the checks for absence.
const char* const kMinimalInfo = R"json({"stats":{"online":1,"away":0,"accounts":2,"rooms":0,"chatting":0,
    "peakOnline":1,"uptime":60,"server":"velmorind 0.36.0 (46)"},"motd":"","openReports":0,"banned":0,"suspended":0,
    "downloads":{},"topCountries":{},"operators":[]})json";

VELMORIN_ROUND_TRIP(AdminServerInfo, kMinimalInfo);
// "minimumAge" stands at two levels, 16 under "stats" and 18 at the top. The values differ so that
// a mix-up of the two fields would show. The empty "mac" map has to survive as an empty map and
// not vanish.
VELMORIN_ROUND_TRIP(AdminServerInfo,
                    R"json({"stats":{"online":10,"away":2,"accounts":500,"rooms":4,"chatting":6,
    "peakOnline":90,"peakAt":1700000000.0,"uptime":3600,"server":"velmorind 0.36.0 (46)","inviteOnly":true,
    "minimumAge":16},"motd":"Hi all","openReports":3,"banned":1,"suspended":2,"downloads":{"0.36.0":12,"0.9.1":3},
    "topCountries":{"US":40,"unknown":2},"operators":["ada (#7)"],"mediaApproval":true,"mediaApprovalMode":"reported",
    "mediaNewDays":7,"mediaPending":4,"backups":[{"kind":"litestream","lastSuccess":1,"lastAttempt":2},
    {"kind":"restic","lastAttempt":3,"error":"disk full"}],"platforms":[{"client":"Velmorin 0.36.0",
    "platform":"Linux 6","count":14}],"downloadsByPlatform":{"linux":{"0.36.0":5},"mac":{}},
    "offered":{"Linux .deb":"0.36.0","Mac":"0.35.2"},"apps":[{"id":"chess","name":"Chess",
    "url":"https://chess.example","connected":true,"since":8,"hasKey":true}],"rules":"- Be kind","rulesCustom":true,
    "minimumAge":18,"hostWelcome":"Hi {name}! {rules}","galleryApprovalMode":"on"})json");
VELMORIN_ROUND_TRIP(BackupStatus, R"json({"kind":"tarsnap"})json");
VELMORIN_ROUND_TRIP(PlatformCount, R"json({"client":"unknown","platform":"other","count":0})json");
VELMORIN_ROUND_TRIP(AdminAppLink, R"json({"id":"go","name":"Go","url":"https://go.example","connected":false,
    "hasKey":false})json");
VELMORIN_ROUND_TRIP(AdminAppWaiting, R"json({"app":"chess","name":"Chess","pictures":3,
    "url":"https://chess.example/review"})json");

// The fraction .75 is exact in a double at this size, so plain equality holds. Reading the time as
// a whole number would lose it.
TEST(AdminServerInfo, PeakTimeIsSecondsWithAFraction) {
    auto json = nlohmann::json::parse(kMinimalInfo);
    json["stats"]["peakAt"] = 1700000000.75;
    const auto info = decodeRecord<AdminServerInfo>(json);
    EXPECT_EQ(info.stats.peakAt, 1700000000.75);
    EXPECT_EQ(encodeRecord(info)["stats"]["peakAt"].get<double>(), 1700000000.75);
}

TEST(AdminServerInfo, OptionalAndRequiredMembers) {
    const auto info = decodeRecord<AdminServerInfo>(nlohmann::json::parse(kMinimalInfo));
    EXPECT_FALSE(info.galleryApprovalMode || info.mediaApproval || info.minimumAge || info.platforms);
    // Absent optionals must be left out rather than written as null, while required members are
    // written even when empty, such as "downloads" and "operators".
    EXPECT_EQ(encodeRecord(info), nlohmann::json::parse(kMinimalInfo));

    // A null value removes the member; otherwise the text is parsed and put in its place. Paths
    // join map keys with dots as they stand, so "downloads.0.36.0" is the key "0.36.0" within
    // "downloads", while array positions stand in brackets. A number with a fraction is an invalid
    // value for a count, but a text is a wrong type.
    const struct {
        const char* member;
        const char* value;
        DecodeError::Kind kind;
        const char* path;
    } cases[] = {
        {"operators", nullptr, DecodeError::Kind::missingKey, "operators"},
        {"downloads", R"({"0.36.0":1.5})", DecodeError::Kind::invalidValue, "downloads.0.36.0"},
        {"downloadsByPlatform", R"({"mac":{"1.0":"x"}})", DecodeError::Kind::wrongType,
         "downloadsByPlatform.mac.1.0"},
        {"platforms", R"([{"client":"x","platform":"y"}])", DecodeError::Kind::missingKey,
         "platforms[0].count"},
        {"apps", R"([{"id":"a","name":"A","url":"u","connected":true}])", DecodeError::Kind::missingKey,
         "apps[0].hasKey"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(testing::failsAt<AdminServerInfo>(testing::withMember(kMinimalInfo, c.member, c.value),
                                                      c.kind, c.path))
            << c.member;
    }
}

// The mode wins whenever it is present, even over a switch that is off, and an unknown mode such
// as "weekends" passes through unchanged. Only without a mode does the switch decide, as "on" or
// "off". With neither, there is no policy at all.
TEST(AdminServerInfo, MediaPolicyFallsBackOnTheSwitch) {
    const struct {
        std::optional<bool> approval;
        std::optional<std::string> mode;
        std::optional<std::string> policy;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {true, std::nullopt, "on"},
        {false, std::nullopt, "off"},
        {false, "reported", "reported"},
        {std::nullopt, "weekends", "weekends"},
    };
    for (const auto& c : cases) {
        const AdminServerInfo info{.mediaApproval = c.approval, .mediaApprovalMode = c.mode};
        EXPECT_EQ(info.mediaPolicy(), c.policy) << c.mode.value_or("(no mode)");
    }
}

TEST(AdminServerInfo, AppWaitingIsKnownByItsApp) {
    const AdminAppWaiting waiting{.app = "chess", .name = "Chess", .pictures = 2};
    EXPECT_EQ(waiting.id(), "chess");
}

// The cases fit a comparison of dotted parts as numbers, where a missing part or one that is no
// number counts 0, followed by a comparison of the texts on a tie. "0.9.0" comes before "0.10.0"
// because 9 is less than 10. "1.-1" comes before "1" because -1 is less than the missing 0. "1"
// and "1.0" tie as numbers, so the shorter text goes first, and "1.2.0" precedes "1.2.beta"
// because "beta" counts 0 and the texts decide.
TEST(VersionOrder, Examples) {
    const struct {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {"0.9.0", "0.10.0", true},
        {"0.10.0", "0.9.0", false},
        {"2", "10", true},
        {"1", "1.0", true},
        {"1.0", "1", false},
        {"1.2.0", "1.2.beta", true},
        {"", "", false},
        {"1.2", "1.2", false},
        {"", "0", true},
        {"", "0.0.1", true},
        {"1.-1", "1", true},
        {"r2", "1", true},
        {"+1", "1", true},
        {"1..2", "1.2", true},
        {".", "", false},
        // Parts too large for 64 bits, or with a sign and nothing else, count 0.
        {"99999999999999999999", "1", true},
        {"-9223372036854775808", "-9223372036854775807", true},
        {"1.+", "1.1", true},
        {"+-1", "1", true},
        // Canonically equivalent texts are equal.
        {"1.\u00e9", "1.e\u0301", false},
        {"1.e\u0301", "1.\u00e9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(versionOrder(c.a, c.b), c.before) << "'" << c.a << "' before '" << c.b << "'";
        // The order is strict, so a true case must be false the other way round. A false case says
        // nothing about its reverse: "1.2" against itself is false both ways, but "0.10.0" and
        // "0.9.0" swapped give true.
        if (c.before) {
            EXPECT_FALSE(versionOrder(c.b, c.a)) << "'" << c.b << "' before '" << c.a << "'";
        }
    }
}

TEST(VersionOrder, SortsReleasesNewestFirstWithArgumentsSwapped) {
    std::vector<std::string> releases{"0.9.1", "0.36.0", "0.10.0", "0.36", "1.0.0-rc1"};
    // Swapping the arguments keeps the order strict, as std::sort requires. Negating the result
    // instead would call equal versions each before the other. "0.36.0" lands ahead of "0.36"
    // because the tie rule puts the shorter text first in ascending order, which is reversed here.
    std::sort(releases.begin(), releases.end(),
              [](const auto& a, const auto& b) { return versionOrder(b, a); });
    EXPECT_EQ(releases, (std::vector<std::string>{"1.0.0-rc1", "0.36.0", "0.36", "0.10.0", "0.9.1"}));
}

// A group of digits in parentheses goes only when it ends the text, so "(93)" disappears but
// "(12)" before "x" merely loses its parentheses. Slashes and accented letters are dropped without
// a space in their place: "App/2.0" becomes "App2.0". The ends are trimmed, and when nothing is
// left the label is "unknown".
TEST(PlatformCount, ClientLabel) {
    const struct {
        std::optional<std::string_view> description;
        const char* label;
    } cases[] = {
        {std::nullopt, "unknown"},
        {"   ", "unknown"},
        {"(93)", "unknown"},
        {"Velmorin 0.63.2 (93)", "Velmorin 0.63.2"},
        {"Velmorin 0.63.2 (beta)", "Velmorin 0.63.2 beta"},
        {"App/2.0", "App2.0"},
        {"Caf\u00e9 1", "Caf 1"},
        {"\n Velmorin 1.0\t(12)\r\n", "Velmorin 1.0"},
        {"Velmorin (12) x", "Velmorin 12 x"},
        {"\u00e9\u00e9\u00e9", "unknown"},
        // Forty characters keep their first 32, and the space at the cut goes.
        {"abcdefghijklmnopqrstuvwxyz12345 78901234", "abcdefghijklmnopqrstuvwxyz12345"},
        {"  under_score-and.dot  ", "under_score-and.dot"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlatformCount::clientLabel(c.description), c.label) << c.description.value_or("(absent)");
    }
}

// The first word is matched without regard to case and comes back in its known spelling, followed
// by the major version: "ios 17.4" gives "iOS 17". A version that does not qualify is dropped and
// the name kept, as with "beta" or the four digits of "2000", though the three of "120" stay.
// Blank input is "unknown", but an unrecognised name is "other"; "Mac OS X" is one, because its
// first word is just "Mac".
TEST(PlatformCount, PlatformLabel) {
    const struct {
        std::optional<std::string_view> name;
        const char* label;
    } cases[] = {
        {std::nullopt, "unknown"},
        {"  ", "unknown"},
        {"macOS 15.1", "macOS 15"},
        {"MACOS 26.0.1", "macOS 26"},
        {"Windows 10.0.19045", "Windows 10"},
        {"  Android   14  ", "Android 14"},
        {"Linux 6.8.0-45-generic", "Linux 6"},
        {"ChromeOS 120.0", "ChromeOS 120"},
        {"Windows", "Windows"},
        {"Windows 2000", "Windows"},
        {"iPadOS beta", "iPadOS"},
        {"ios 17.4", "iOS 17"},
        {"Mac OS X 10.15", "other"},
        {"FreeBSD 14", "other"},
        // A tab does not separate words.
        {"Linux\t6", "other"},
        // Digits of other scripts and numerals count as numeric characters.
        {"Android \u0661\u0664", "Android \u0661\u0664"},
        {"Linux \u00bd", "Linux \u00bd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlatformCount::platformLabel(c.name), c.label) << c.name.value_or("(absent)");
    }
}

} // namespace
} // namespace velmorin
