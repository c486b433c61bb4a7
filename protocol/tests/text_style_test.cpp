#include "protocol/records/text/text_style.hpp"
#include "protocol/tests/round_trip.hpp"

namespace velmorin {
namespace {

VELMORIN_ROUND_TRIP(TextStyle, R"({})");
VELMORIN_ROUND_TRIP(TextStyle, R"({"font":"mono","size":"huge","color":"#ff0000",
    "spans":[{"from":0,"to":3,"color":"rainbow"},{"from":2,"to":9,"size":"small","back":"#00ff00"}]})");

} // namespace
} // namespace velmorin
