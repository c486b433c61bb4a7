// The short form of the outside catalogue's growth table (bench/outside_growth.hpp): every kind of
// message a hostile OSCAR or TOC server can send, from new names, from one name and from the member's
// own name, over a real socket from the loopback servers to an outside account signed on afresh with the
// session's IM windows behind it. Each row warms up past every bound a flood fills (the kept strangers,
// a conversation's kept lines, the IM windows and what each lays out), sends two parts more, each at
// least a whole cycle of letting go, and fails when the live heap or the log folder kept growing past its
// bound a message over both.
#include "bench/outside_growth.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/session/records/kept_lines.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <tuple>

namespace velmorin::testing {
namespace {

using bench::Senders;

constexpr int64_t warm = KeptLines::keptLines + KeptLines::trimmedLines;
constexpr int64_t measured = KeptLines::trimmedLines;
static_assert(warm > static_cast<int64_t>(Keeping::kept));

class OutsideCatalogueGrowth : public ::testing::TestWithParam<std::tuple<std::size_t, Senders>> {
protected:
    static void SetUpTestSuite() {
        home = std::make_unique<QTemporaryDir>();
        bench::useHome(*home);
        Keychain::setBackend(makeMemoryKeychain());
    }
    static void TearDownTestSuite() { home.reset(); }
    void TearDown() override { outside_catalogue::senders = Senders::newNames; }

    static inline std::unique_ptr<QTemporaryDir> home;
};

TEST_P(OutsideCatalogueGrowth, AFloodLeavesNothingLastingPastItsWarmUp) {
    const auto [index, senders] = GetParam();
    const outside_catalogue::OutsideKind& kind = outside_catalogue::outsideKinds().at(index);
    outside_catalogue::senders = senders;
    const bench::GrowthRow row = kind.row(bench::Mode::ordinary, warm, measured);
    EXPECT_FALSE(row.unfinished) << row.name() << ": " << row.unfinished.value_or("");
    // A sanitized build leaves more noise than the benchmark's bound: a collection that keeps what each
    // message brings costs far more than this all the same.
    const bench::GrowthBounds bounds{.memoryBytesPerMessage = 160};
    EXPECT_LE(row.memoryBytes, bounds.memoryBytesPerMessage) << row.name();
    EXPECT_LE(row.diskBytes, bounds.diskBytesPerMessage) << row.name();
}

std::string rowName(const ::testing::TestParamInfo<OutsideCatalogueGrowth::ParamType>& info) {
    std::string name = outside_catalogue::outsideKinds().at(std::get<0>(info.param)).name + "_" +
                       std::string(bench::nameOf(std::get<1>(info.param)));
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, OutsideCatalogueGrowth,
    ::testing::Combine(::testing::Range<std::size_t>(0, outside_catalogue::outsideKinds().size()),
                       ::testing::ValuesIn(bench::allSenders)),
    rowName);

} // namespace
} // namespace velmorin::testing
