// The short form of the server catalogue's growth table (bench/catalogue_growth.hpp): every kind of
// message the server can send, from new names, from one name and from the member's own other device, to
// Ada signed on with her usual windows open. Each row warms up past every bound a flood fills (the kept
// strangers, a conversation's kept lines), sends two parts more, and fails when the live heap kept
// growing past its bound a message over both.
#include "bench/server_growth.hpp"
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

// Past the keeping rule's bound and a conversation's kept lines, and then parts of a whole number of the
// lines' trims, so that the ends of each measured part keep as many lines.
constexpr int64_t warm = KeptLines::keptLines + KeptLines::trimmedLines;
constexpr int64_t measured = KeptLines::trimmedLines;
static_assert(warm > static_cast<int64_t>(Keeping::kept));

class CatalogueGrowth : public ::testing::TestWithParam<std::tuple<std::size_t, Senders>> {
protected:
    static void SetUpTestSuite() {
        home = std::make_unique<QTemporaryDir>();
        bench::useHome(*home);
        Keychain::setBackend(makeMemoryKeychain());
    }
    static void TearDownTestSuite() { home.reset(); }

    static inline std::unique_ptr<QTemporaryDir> home;
};

TEST_P(CatalogueGrowth, AFloodLeavesNothingLastingPastItsWarmUp) {
    const auto [index, senders] = GetParam();
    const bench::ServerKind& kind = bench::serverKinds().at(index);
    // A world of its own, as the benchmark gives each row: a shared one would carry what an earlier kind
    // left (a welcome for another account, a sign-off) into the rows after it, and the verdicts would
    // hang on how the rows are grouped into processes.
    bench::GrowthWorld world(bench::Mode::ordinary);
    const bench::GrowthRow row = kind.row(world, senders, bench::Mode::ordinary, warm, measured);
    // A sanitized build with windows open leaves more noise than the benchmark's bound: a collection
    // that keeps what each message brings costs far more than this all the same.
    const bench::GrowthBounds bounds{.memoryBytesPerMessage = 160};
    EXPECT_FALSE(row.unfinished) << row.name() << ": " << row.unfinished.value_or("");
    EXPECT_LE(row.memoryBytes, bounds.memoryBytesPerMessage) << row.name();
    EXPECT_LE(row.diskBytes, bounds.diskBytesPerMessage) << row.name();
}

std::string rowName(const ::testing::TestParamInfo<CatalogueGrowth::ParamType>& info) {
    std::string name = bench::serverKinds().at(std::get<0>(info.param)).name + "_";
    for (const char c : bench::nameOf(std::get<1>(info.param))) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CatalogueGrowth,
                         ::testing::Combine(::testing::Range<std::size_t>(0, bench::serverKinds().size()),
                                            ::testing::ValuesIn(bench::allSenders)),
                         rowName);

} // namespace
} // namespace velmorin::testing
