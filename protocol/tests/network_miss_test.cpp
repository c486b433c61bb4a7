/*
 * Checks the JSON form of NetworkMiss records and how a host is sorted into one of two words,
 * NetworkMiss::dede or NetworkMiss::other. Most host cases pass the domain in, so they give the
 * same result in every build; the one-argument calls depend on the build's own host and are
 * checked according to whether it is set.
 */
#include "protocol/records/outside/network_miss.hpp"
#include "protocol/tests/round_trip.hpp"

#include "build_info.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

VELMORIN_ROUND_TRIP(NetworkMiss, R"json({"kind":"unhandled","command":"0x01/0x0F","phase":"sign-on"})json");
VELMORIN_ROUND_TRIP(NetworkMiss, R"json({"kind":"truncated","command":"<other>","phase":"icons"})json");

// A stand-in domain: the real one is a build setting.
constexpr std::string_view domain = "net.example";

// Case and dots at either end are ignored, then the host must equal the domain or end in a dot
// followed by it. So "login.net.example" matches, while "mynet.example" ends in the same letters
// without the dot and does not.
TEST(NetworkMiss, NetworkOfHost) {
    const struct {
        const char* host;
        std::string_view word;
    } cases[] = {
        {"net.example", NetworkMiss::dede},
        {"NET.Example", NetworkMiss::dede},
        {".net.example.", NetworkMiss::dede},
        {"..net.example...", NetworkMiss::dede},
        {"login.net.example", NetworkMiss::dede},
        {"a.b.login.net.example.", NetworkMiss::dede},
        {"mynet.example", NetworkMiss::other},
        {"net.example.evil", NetworkMiss::other},
        {"net.ex.ample", NetworkMiss::other},
        {"", NetworkMiss::other},
        {"...", NetworkMiss::other},
        {"192.0.2.1", NetworkMiss::other},
        {".example", NetworkMiss::other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkMiss::network(c.host, domain), c.word) << c.host;
    }
    // A configured domain is read the same way as a host.
    EXPECT_EQ(NetworkMiss::network("login.net.example", ".Net.Example"), NetworkMiss::dede);
}

// A domain that is empty, or nothing but dots, must match no host. Taken as a plain suffix, an
// empty text would match every one.
TEST(NetworkMiss, NoDomainMeansOther) {
    for (const char* host : {"", ".", "net.example", "login.net.example"}) {
        EXPECT_EQ(NetworkMiss::network(host, ""), NetworkMiss::other) << host;
        EXPECT_EQ(NetworkMiss::network(host, "..."), NetworkMiss::other) << host;
    }
    // The host is fixed when the program is built, so a given build runs just one of these
    // branches.
    if (build_info::dedeHost.empty()) {
        EXPECT_EQ(NetworkMiss::network("anything.example"), NetworkMiss::other);
        EXPECT_EQ(NetworkMiss::network(""), NetworkMiss::other);
    } else {
        EXPECT_EQ(NetworkMiss::network(build_info::dedeHost), NetworkMiss::dede);
    }
}

TEST(NetworkMiss, PhaseIsRequired) {
    EXPECT_THROW(
        decodeRecord<NetworkMiss>(nlohmann::json::parse(R"json({"kind":"malformed","command":"flap"})json")),
        DecodeError);
    static_assert(NetworkMiss::maxPerReport == 20);
}

} // namespace
} // namespace velmorin
