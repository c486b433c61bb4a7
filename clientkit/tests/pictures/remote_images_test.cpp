#include "clientkit/pictures/remote_image_addresses.hpp"
#include "clientkit/pictures/remote_images.hpp"
#include "clientkit/tests/pictures/image_tools.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "testing/server/test_certificates.hpp"
#include "testing/web/test_web_server.hpp"

#include <QBuffer>
#include <QElapsedTimer>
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

// The test web servers listen on 127.0.0.1, which only the member's own server may be: each cache here
// takes it as the own server unless a test says otherwise.
class RemoteImagesTest : public ::testing::Test {
protected:
    RemoteImagesTest() { images.setOwnServer("127.0.0.1"); }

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
    defaults.setOwnServer("127.0.0.1");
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
    const QUrl refused[] = {http.url("/icon.png"),
                            QUrl::fromLocalFile(file),
                            QUrl("data:image/png;base64," + pngOf(8, 8).toBase64()),
                            QUrl("javascript:alert(1)"),
                            QUrl("/icon.png"),
                            QUrl("https://user:secret@127.0.0.1/icon.png"),
                            QUrl()};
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

TEST(RemoteImageAddressesTest, OnlyPublicAddressesAreReachable) {
    const struct {
        const char* address;
        bool reachable;
    } cases[] = {
        {"93.184.216.34", true},
        {"8.8.8.8", true},
        {"172.32.0.1", true},
        {"100.128.0.1", true},
        {"2606:4700::1111", true},
        {"::ffff:8.8.8.8", true},
        {"127.0.0.1", false},
        {"127.255.0.9", false},
        {"0.0.0.0", false},
        {"10.1.2.3", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.1.1", false},
        {"169.254.169.254", false},
        {"100.64.0.1", false},
        {"224.0.0.251", false},
        {"255.255.255.255", false},
        {"240.0.0.1", false},
        {"::1", false},
        {"::", false},
        {"fe80::1", false},
        {"fec0::1", false},
        {"fc00::1", false},
        {"fd12:3456::1", false},
        {"ff02::1", false},
        {"::ffff:127.0.0.1", false},
        {"::ffff:10.0.0.1", false},
        {"::127.0.0.1", false},
        {"64:ff9b::7f00:1", false},
        {"64:ff9b::a9fe:a9fe", false},
        {"64:ff9b::808:808", true},
        {"64:ff9b:1::a9fe:a9fe", false},
        {"64:ff9b:1::808:808", false},
        {"64:ff9b:1:7f00:1::", false},
        {"2002:7f00:1::1", false},
        {"2002:a9fe:a9fe::1", false},
        {"2002:c0a8:101:1::9", false},
        {"2002:808:808::1", true},
        {"2002::1", false},
        {"2001:0:4136:e378:8000:63bf:80ff:fffe", false},
        {"2001:0:4136:e378:8000:63bf:f5ff:fffe", false},
        {"2001:0:4136:e378:8000:63bf:f7f7:f7f7", true},
        {"::ffff:0:7f00:1", false},
        {"::ffff:0:a9fe:a9fe", false},
        {"::ffff:0:808:808", true},
        {"::1:0:0:1", false},
        {"0:1::7f00:1", false},
    };
    for (const auto& entry : cases) {
        const QHostAddress address(QString::fromLatin1(entry.address));
        ASSERT_FALSE(address.isNull()) << entry.address;
        EXPECT_EQ(isPublicAddress(address), entry.reachable) << entry.address;
    }
    EXPECT_FALSE(isPublicAddress(QHostAddress()));

    EXPECT_TRUE(isOwnServer("chat.example.org", QString("Chat.Example.org")));
    EXPECT_TRUE(isOwnServer("::1", QString("[0:0::1]")));
    EXPECT_FALSE(isOwnServer("127.0.0.1", QString("localhost")));
    EXPECT_FALSE(isOwnServer("127.0.0.1", std::nullopt));
    EXPECT_FALSE(isOwnServer("", QString("")));
}

// An address that leads to this computer or the member's network is refused before anything is sent:
// a loopback address in any of its forms, a name that resolves to one, and any redirect hop there.
TEST_F(RemoteImagesTest, AddressesThatLeadInsideAreRefusedUnlessTheyAreTheOwnServer) {
    https.answer("/icon.png", WebAnswer{.body = pngOf(6, 6)});
    const QString port = QString::number(https.url("/").port());
    const QUrl byName("https://localhost:" + port + "/icon.png");
    https.answer("/to-localhost", WebAnswer{.status = 302, .location = byName.toEncoded()});
    // The own server is 127.0.0.1: a name that leads there is not it.
    images.load(byName, &outcomes.receiver, outcomes.record());
    images.load(https.url("/to-localhost"), &outcomes.receiver, outcomes.record());

    // With no own server, or another one, the test server's own address is refused however it is written.
    RemoteImages elsewhere;
    Outcomes refused;
    const QUrl literals[] = {https.url("/icon.png"), QUrl("https://0x7f000001:" + port + "/icon.png"),
                             QUrl("https://2130706433:" + port + "/icon.png"),
                             QUrl("https://127.1:" + port + "/icon.png"),
                             QUrl("https://[::ffff:127.0.0.1]:" + port + "/icon.png")};
    for (const QUrl& address : literals) {
        elsewhere.load(address, &refused.receiver, refused.record());
    }
    elsewhere.setOwnServer("chat.example.org");
    elsewhere.load(https.url("/icon.png"), &refused.receiver, refused.record());

    ASSERT_TRUE(outcomes.waitFor(2) && refused.waitFor(std::size(literals) + 1));
    EXPECT_EQ(outcomes.answers, (std::vector<Picture>{nullptr, nullptr}));
    for (const Picture& answer : refused.answers) {
        EXPECT_EQ(answer, nullptr);
    }
    QTest::qWait(100);
    EXPECT_EQ(https.requests("/icon.png"), 0);
    EXPECT_EQ(https.requests("/to-localhost"), 1);

    // The own server named by its name: looked up, then fetched from the address checked, with the
    // name still the one its certificate must carry.
    RemoteImages own;
    own.setOwnServer("LOCALHOST");
    Outcomes fetched;
    own.load(byName, &fetched.receiver, fetched.record());
    ASSERT_TRUE(fetched.waitFor(1));
    ASSERT_NE(fetched.answers[0], nullptr);
    EXPECT_EQ(fetched.answers[0]->first().size(), QSize(6, 6));
    EXPECT_EQ(https.requests("/icon.png"), 1);
}

// A server that sends a byte now and then never lets the transfer time-out fire; the whole fetch still
// ends by its deadline, and the connection is closed.
TEST_F(RemoteImagesTest, ATricklingServerMeetsTheDeadlineOfTheWholeFetch) {
    RemoteImages patient{RemoteImages::Limits{.transferTimeout = std::chrono::milliseconds(1000),
                                              .wholeFetch = std::chrono::milliseconds(2000)}};
    patient.setOwnServer("127.0.0.1");
    https.answer("/slow.png",
                 WebAnswer{.generatedBodySize = 100'000, .trickle = std::chrono::milliseconds(100)});
    QElapsedTimer clock;
    clock.start();
    patient.load(https.url("/slow.png"), &outcomes.receiver, outcomes.record());
    ASSERT_TRUE(outcomes.waitFor(1, 15'000));
    EXPECT_EQ(outcomes.answers[0], nullptr);
    EXPECT_LT(clock.elapsed(), 10'000);
    // The server sees the connection close within a tick or two, and sends nothing more.
    QTest::qWait(300);
    const qint64 sent = https.bodyBytesSent("/slow.png");
    EXPECT_LT(sent, 100);
    QTest::qWait(500);
    EXPECT_EQ(https.bodyBytesSent("/slow.png"), sent);
}

// The cache keeps pictures within its bound on decoded bytes and lets the least recently used go first;
// the picture entered last stays even when it alone is larger than the bound.
TEST_F(RemoteImagesTest, TheCacheKeepsTheMostRecentlyUsedWithinItsBound) {
    for (const char* path : {"/a.png", "/b.png", "/c.png"}) {
        https.answer(path, WebAnswer{.body = pngOf(100, 100)});
    }
    https.answer("/huge.png", WebAnswer{.body = pngOf(400, 400)});
    const qint64 one = 100 * 100 * 4;
    RemoteImages bounded{RemoteImages::Limits{.cacheBytes = 2 * one + one / 2}};
    bounded.setOwnServer("127.0.0.1");
    const auto loadNow = [&](const char* path) {
        const std::size_t before = outcomes.answers.size();
        bounded.load(https.url(path), &outcomes.receiver, outcomes.record());
        return outcomes.waitFor(before + 1) && outcomes.answers.back() != nullptr;
    };
    ASSERT_TRUE(loadNow("/a.png"));
    EXPECT_EQ(outcomes.answers.back()->first().sizeInBytes(), one);
    ASSERT_TRUE(loadNow("/b.png"));
    // A view draws a: b is now the least recently used, and c's arrival sends it away.
    EXPECT_NE(bounded.cached(https.url("/a.png")), nullptr);
    ASSERT_TRUE(loadNow("/c.png"));
    EXPECT_NE(bounded.cached(https.url("/a.png")), nullptr);
    EXPECT_EQ(bounded.cached(https.url("/b.png")), nullptr);
    EXPECT_NE(bounded.cached(https.url("/c.png")), nullptr);

    // A picture that was let go is fetched again when asked for.
    ASSERT_TRUE(loadNow("/b.png"));
    EXPECT_EQ(https.requests("/b.png"), 2);

    ASSERT_TRUE(loadNow("/huge.png"));
    EXPECT_NE(bounded.cached(https.url("/huge.png")), nullptr);
    for (const char* path : {"/a.png", "/b.png", "/c.png"}) {
        EXPECT_EQ(bounded.cached(https.url(path)), nullptr) << path;
    }
}

} // namespace
} // namespace velmorin

namespace velmorin {
namespace {

// A picture a member wears comes only from the member's own server, over https.
TEST(MemberPictures, OnlyHttpsFromTheOwnServer) {
    RemoteImages images;
    EXPECT_FALSE(images.allowsMemberPicture(QUrl("https://chat.example.org/p.png"))); // signed off
    images.setOwnServer("chat.example.org");
    struct Case {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://chat.example.org/media/p.png", true},
        {"https://CHAT.example.org:8443/p.png", true},
        {"http://chat.example.org/p.png", false},
        {"https://elsewhere.example.com/p.png", false},
        {"https://192.168.1.1/p.png", false},
        {"file:///etc/passwd", false},
        {"not an address", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.address);
        EXPECT_EQ(images.allowsMemberPicture(QUrl(test.address)), test.allowed);
    }
}

} // namespace
} // namespace velmorin
