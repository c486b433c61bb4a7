#include "clientkit/pictures/remote_images.hpp"
#include "clientkit/tests/pictures/image_tools.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "testing/server/test_certificates.hpp"
#include "testing/web/test_web_server.hpp"

#include <QBuffer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::TestWebServer;
using testing::WebAnswer;
using Picture = RemoteImages::Picture;

QByteArray pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// One server certificate for the program, trusted by every fetch the way a real authority would be.
const testing::TestIdentity& serverIdentity() {
    static const testing::TestIdentity identity = [] {
        testing::TestIdentity made = testing::TestCertificates::selfSigned();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(made.certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
        return made;
    }();
    return identity;
}

// Every answer a load gave, in order.
struct Outcomes {
    QObject receiver;
    std::vector<Picture> answers;

    RemoteImages::Loaded record() {
        return [this](const Picture& picture) { answers.push_back(picture); };
    }
    bool waitFor(std::size_t count, int milliseconds = 20'000) {
        return QTest::qWaitFor([&] { return answers.size() >= count; }, milliseconds);
    }
};

// Objects the network code hands to deleteLater while a test ends are deleted before the next one,
// so the leak checker sees only real leaks. Declared first, it runs last.
struct DeferredDeletes {
    ~DeferredDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(10);
    }
};

class RemoteImagesTest : public ::testing::Test {
protected:
    DeferredDeletes deferredDeletes;
    TestWebServer https{TestWebServer::Scheme::https, serverIdentity().certificate, serverIdentity().key};
    RemoteImages images{RemoteImages::Limits{.transferTimeout = std::chrono::milliseconds(1500)}};
    Outcomes outcomes;
};

TEST_F(RemoteImagesTest, ConcurrentLoadsShareOneFetchAndTheCacheAnswersAfterwards) {
    https.answer("/icon.png", WebAnswer{.body = pngOf(30, 20)});
    QSignalSpy announced(&images, &RemoteImages::loaded);
    for (int i = 0; i < 3; ++i) {
        images.load(https.url("/icon.png"), &outcomes.receiver, outcomes.record());
    }
    ASSERT_TRUE(outcomes.waitFor(3));
    EXPECT_EQ(https.requests("/icon.png"), 1);
    ASSERT_NE(outcomes.answers[0], nullptr);
    EXPECT_EQ(outcomes.answers[0]->first().size(), QSize(30, 20));
    EXPECT_EQ(outcomes.answers[1], outcomes.answers[0]);
    EXPECT_EQ(outcomes.answers[2], outcomes.answers[0]);
    EXPECT_EQ(images.cached(https.url("/icon.png")), outcomes.answers[0]);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0][0].toUrl(), https.url("/icon.png"));

    // Cached: answered without asking the server again. A different query is a different picture.
    images.load(https.url("/icon.png"), &outcomes.receiver, outcomes.record());
    ASSERT_TRUE(outcomes.waitFor(4));
    EXPECT_EQ(outcomes.answers[3], outcomes.answers[0]);
    EXPECT_EQ(https.requests("/icon.png"), 1);
    EXPECT_EQ(images.cached(https.url("/icon.png?v=2")), nullptr);
}

TEST_F(RemoteImagesTest, OnlyStatus200CountsAndFailuresAreFetchedAgain) {
    for (int status : {203, 206, 404, 500}) {
        const QString path = QString("/status-%1.png").arg(status);
        https.answer(path, WebAnswer{.status = status, .body = pngOf(4, 4)});
        images.load(https.url(path), &outcomes.receiver, outcomes.record());
        images.load(https.url(path), &outcomes.receiver, outcomes.record());
    }
    https.answer("/not-a-picture.png", WebAnswer{.body = "<html>moved</html>"});
    images.load(https.url("/not-a-picture.png"), &outcomes.receiver, outcomes.record());
    ASSERT_TRUE(outcomes.waitFor(9));
    for (const Picture& answer : outcomes.answers) {
        EXPECT_EQ(answer, nullptr);
    }
    // Nothing is remembered of a failure: the next load asks again.
    images.load(https.url("/status-404.png"), &outcomes.receiver, outcomes.record());
    ASSERT_TRUE(outcomes.waitFor(10));
    EXPECT_EQ(https.requests("/status-404.png"), 2);
    EXPECT_EQ(images.cached(https.url("/status-203.png")), nullptr);
}

TEST_F(RemoteImagesTest, AStalledServerTimesOut) {
    https.answer("/stall.png", WebAnswer{.stall = true});
    images.load(https.url("/stall.png"), &outcomes.receiver, outcomes.record());
    ASSERT_TRUE(outcomes.waitFor(1, 10'000));
    EXPECT_EQ(outcomes.answers[0], nullptr);
}

TEST_F(RemoteImagesTest, AnOversizedBodyIsRefusedWhileItArrives) {
    constexpr qint64 huge = 96 * 1024 * 1024;
    RemoteImages defaults;
    https.answer("/declared.png", WebAnswer{.generatedBodySize = huge});
    https.answer("/undeclared.png", WebAnswer{.generatedBodySize = huge, .declareLength = false});
    defaults.load(https.url("/declared.png"), &outcomes.receiver, outcomes.record());
    defaults.load(https.url("/undeclared.png"), &outcomes.receiver, outcomes.record());
    ASSERT_TRUE(outcomes.waitFor(2, 60'000));
    EXPECT_EQ(outcomes.answers[0], nullptr);
    EXPECT_EQ(outcomes.answers[1], nullptr);
    // The client hung up long before the server ran out of body: it never took it all in.
    EXPECT_LT(https.bodyBytesSent("/declared.png"), huge / 4);
    EXPECT_LT(https.bodyBytesSent("/undeclared.png"), huge / 2);
}

TEST_F(RemoteImagesTest, AddressesFromRecordsOtherThanHttpsNeverReachTheDiskOrTheNetwork) {
    TestWebServer http(TestWebServer::Scheme::http);
    http.answer("/icon.png", WebAnswer{.body = pngOf(8, 8)});
    const QString file = testing::writeFixture(testing::sharedFixtureFolder(), "local.png", pngOf(8, 8));
    const QUrl refused[] = {http.url("/icon.png"), QUrl::fromLocalFile(file),
                            QUrl("data:image/png;base64," + pngOf(8, 8).toBase64()), QUrl("javascript:alert(1)"),
                            QUrl("/icon.png"), QUrl("https://user:secret@127.0.0.1/icon.png"), QUrl()};
    for (const QUrl& address : refused) {
        images.load(address, &outcomes.receiver, outcomes.record());
    }
    ASSERT_TRUE(outcomes.waitFor(std::size(refused)));
    for (const Picture& answer : outcomes.answers) {
        EXPECT_EQ(answer, nullptr);
    }
    QTest::qWait(100);
    EXPECT_EQ(http.totalRequests(), 0);
    EXPECT_EQ(images.cached(QUrl::fromLocalFile(file)), nullptr);
}

TEST_F(RemoteImagesTest, RedirectsAreFollowedOnlyToAddressesThatWouldBeFetched) {
    TestWebServer http(TestWebServer::Scheme::http);
    http.answer("/icon.png", WebAnswer{.body = pngOf(8, 8)});
    https.answer("/icon.png", WebAnswer{.body = pngOf(9, 9)});
    https.answer("/to-https", WebAnswer{.status = 302, .location = https.url("/icon.png").toEncoded()});
    https.answer("/to-http", WebAnswer{.status = 302, .location = http.url("/icon.png").toEncoded()});
    Outcomes downgraded;
    images.load(https.url("/to-https"), &outcomes.receiver, outcomes.record());
    images.load(https.url("/to-http"), &downgraded.receiver, downgraded.record());
    ASSERT_TRUE(outcomes.waitFor(1) && downgraded.waitFor(1));
    ASSERT_NE(outcomes.answers[0], nullptr);
    EXPECT_EQ(outcomes.answers[0]->first().size(), QSize(9, 9));
    EXPECT_EQ(downgraded.answers[0], nullptr);
    EXPECT_EQ(http.totalRequests(), 0);
}

TEST_F(RemoteImagesTest, AnAnimationIsCachedWithItsFramesAndAChosenFileLoadsLikeAnAddress) {
    const QString gif = testing::animatedGif("remote", 4, {3, 7, 0, 12});
    https.answer("/dance.gif", WebAnswer{.body = testing::readFixture(gif)});
    Outcomes chosen;
    images.load(https.url("/dance.gif"), &outcomes.receiver, outcomes.record());
    images.loadChosenFile(gif, &chosen.receiver, chosen.record());
    ASSERT_TRUE(outcomes.waitFor(1) && chosen.waitFor(1));
    ASSERT_NE(outcomes.answers[0], nullptr);
    EXPECT_EQ(outcomes.answers[0]->delays(), (std::vector<double>{0.03, 0.07, 0.1, 0.12}));
    ASSERT_NE(chosen.answers[0], nullptr);
    EXPECT_EQ(chosen.answers[0]->frames().size(), 4u);
    EXPECT_EQ(images.cached(QUrl::fromLocalFile(gif)), chosen.answers[0]);
}

TEST_F(RemoteImagesTest, TheFetchIsStoredEvenWhenEveryCallerHasGone) {
    https.answer("/late.png", WebAnswer{.body = pngOf(5, 5)});
    bool called = false;
    {
        QObject gone;
        images.load(https.url("/late.png"), &gone, [&called](const Picture&) { called = true; });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return images.cached(https.url("/late.png")) != nullptr; }, 20'000));
    EXPECT_FALSE(called);
}

} // namespace
} // namespace velmorin
