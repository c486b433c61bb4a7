/*
 * Checks the JSON form of the two device records: samples with and without optional fields,
 * required times, and the fixed labels. The thread through it is that an absent optional field
 * must stay distinct from one holding false.
 */
#include "protocol/records/devices/device.hpp"
#include "protocol/records/devices/remembered_device.hpp"
#include "protocol/tests/round_trip.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

VELMORIN_ROUND_TRIP(Device, R"json({"id":"s1","since":5})json");
VELMORIN_ROUND_TRIP(Device, R"json({"id":"s2","client":"Velmorin","platform":"linux","since":5,"country":"NZ",
    "background":true,"idle":false,"current":true})json");
VELMORIN_ROUND_TRIP(RememberedDevice,
                    R"json({"id":"r1","name":"Desk","added":1,"lastUsed":2,"current":false})json");

// Leaving current unset and setting it to false are two different records. The false one writes
// the key, while the absent one writes just id and since, hence the size of 2.
TEST(DeviceRecords, AbsentCurrentIsNotFalse) {
    const auto absent = decodeRecord<Device>(nlohmann::json::parse(R"json({"id":"s","since":1})json"));
    Device isFalse = absent;
    isFalse.current = false;
    EXPECT_FALSE(absent == isFalse);
    EXPECT_EQ(encodeRecord(isFalse)["current"], false);
    EXPECT_EQ(encodeRecord(absent).size(), 2u);
}

TEST(DeviceRecords, RequiredTimes) {
    EXPECT_THROW(decodeRecord<Device>(nlohmann::json::parse(R"json({"id":"s"})json")), DecodeError);
    // Here added is present and lastUsed is missing, so one time does not stand in for the other.
    EXPECT_THROW(
        decodeRecord<RememberedDevice>(nlohmann::json::parse(R"json({"id":"r","name":"n","added":1})json")),
        DecodeError);
}

TEST(DeviceRecords, LabelsSayComputer) {
    EXPECT_EQ(Device::currentLabel, "This computer");
    EXPECT_EQ(RememberedDevice::currentSuffix, " (this computer)");
    static_assert(Device::maximum == 5);
}

} // namespace
} // namespace velmorin
