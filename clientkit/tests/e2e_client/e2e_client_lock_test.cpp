// The vault lock held by another process: the client's transaction waits on its worker while the main
// thread goes on, and finishes once the lock is free.
#include "clientkit/tests/e2e_client/e2e_client_fixture.hpp"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

namespace velmorin::testing {
namespace {

using LockTest = E2EClientTest;

TEST_F(LockTest, ASendWaitsForAnotherProcessHoldingTheVaultLockWhileTheMainThreadRuns) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "warm up")));

    QProcess holder;
    const QString lockFile =
        QString::fromStdString(ada->vault().lockFile(ada->client().store().name()).string());
    holder.start("flock", {lockFile, "-c", "echo held; sleep 1.5"});
    ASSERT_TRUE(holder.waitForReadyRead(10'000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");

    auto result = std::make_shared<std::optional<E2EClient::Sent>>();
    ada->client().send(E2EPayload{.text = "waited"}, "Grace", number("Grace"), "Ada",
                       [result](E2EClient::Sent sent) { *result = sent; });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    QTest::qWait(700);
    EXPECT_FALSE(result->has_value());
    EXPECT_GE(ticks, 5);
    ASSERT_TRUE(holder.waitForFinished(10'000));
    ASSERT_TRUE(eventually([&] { return result->has_value(); }));
    EXPECT_TRUE(accepted(**result));
    ASSERT_TRUE(eventually([&] { return grace->link->hasDelivered("waited"); }));
}

} // namespace
} // namespace velmorin::testing
