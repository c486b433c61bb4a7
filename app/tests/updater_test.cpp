// The updater: when it exists, the signed feed (checked against a key and signatures made by an
// independent Ed25519 implementation, python3-cryptography), and checks and downloads against a local
// HTTPS server.
#include "app/platform/app_updater.hpp"
#include "app/tests/app_test_support.hpp"
#include "testing/server/test_certificates.hpp"
#include "testing/web/test_web_server.hpp"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

namespace velmorin {
namespace {

using testing::eventually;

// Both fields hold base64 text as the script printed it. Both are empty when signing failed.
struct Signer {
    QString publicKey;
    QByteArray signature;
};

// Signs with python3-cryptography: the key comes from the seed, the signature covers `document`.
Signer sign(const QByteArray& seedHex, const QByteArray& document) {
    // The seed arrives as hex in the first argument and the document on standard input, so its
    // newlines reach the signature unchanged. Two lines come back: the raw public key, then the
    // signature.
    static const char* script = R"(
import sys, base64
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives import serialization
key = Ed25519PrivateKey.from_private_bytes(bytes.fromhex(sys.argv[1]))
public = key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
print(base64.b64encode(public).decode())
print(base64.b64encode(key.sign(sys.stdin.buffer.read())).decode())
)";
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromUtf8(seedHex)});
    python.write(document);
    // The script reads until end of input, so without closing the channel it would never sign and
    // the wait below would run its full 30 seconds.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30'000));
    // The last print ends in a newline. Untrimmed, the split would yield a third, empty element
    // and the size check would fail.
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    EXPECT_EQ(lines.size(), 2) << python.readAllStandardError().toStdString();
    // EXPECT_EQ lets the function go on, so the size is tested again before indexing.
    return lines.size() == 2 ? Signer{QString::fromUtf8(lines[0]), lines[1]} : Signer{};
}

const QByteArray seed = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
const QByteArray otherSeed = "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb";

// The hash comes in as raw bytes and is written as hex, 32 bytes giving 64 digits. The closing
// newline belongs to the text that gets signed.
QByteArray body(const QString& url, const QByteArray& sha, const QByteArray& version = "9.0.0") {
    return "velmorin-update-feed 1\nversion " + version + "\nurl " + url.toUtf8() + "\nsha256 " +
           sha.toHex() + "\n";
}

// The signature covers everything before its own line, which is appended only afterwards.
QByteArray signedFeed(const QByteArray& text, const QByteArray& withSeed = seed) {
    return text + "signature " + sign(withSeed, text).signature + "\n";
}

TEST(UpdateFeed, OnlyASignatureByTheBuildsKeyOverAnHttpsFeedCounts) {
    // Only the public key is wanted here. It depends on the seed alone, so an empty document will
    // do.
    const QString key = sign(seed, "").publicKey;
    const QByteArray sha = QCryptographicHash::hash("build", QCryptographicHash::Sha256);
    const QByteArray good = signedFeed(body("https://example.org/v.tar.gz", sha));
    QByteArray changed = good;
    // Turns the version into 8.0.0. The feed stays well formed, so the signature is what no longer
    // fits.
    changed[good.indexOf("9.0.0")] = '8';
    const struct {
        const char* name;
        QByteArray feed;
        // Each refused case differs from the good feed in one respect. The http one is signed with
        // the right key, so its address alone must get it refused.
        bool accepted;
    } cases[] = {
        {"good", good, true},
        {"one changed byte", changed, false},
        {"another key", signedFeed(body("https://example.org/v.tar.gz", sha), otherSeed), false},
        {"an http address", signedFeed(body("http://example.org/v.tar.gz", sha)), false},
        {"unsigned", body("https://example.org/v.tar.gz", sha), false},
    };
    for (const auto& c : cases) {
        const auto read = UpdateFeed::read(c.feed, key.toStdString());
        EXPECT_EQ(std::holds_alternative<UpdateFeed>(read), c.accepted) << c.name;
    }
    const auto feed = std::get<UpdateFeed>(UpdateFeed::read(good, key.toStdString()));
    EXPECT_EQ(feed.version, QStringLiteral("9.0.0"));
    EXPECT_EQ(feed.sha256, sha);
    // With no key even the good feed is refused, and read returns its string alternative.
    EXPECT_TRUE(std::holds_alternative<std::string>(UpdateFeed::read(good, "")));
}

TEST(UpdateFeed, VersionsCompareByTheirNumbers) {
    // Parts compare as numbers: 10 is more than 9, though as text "1.10" would sort before
    // "1.9.3".
    EXPECT_TRUE(UpdateFeed::isNewer("1.10", "1.9.3"));
    // A missing part counts as zero, so these two are equal, and equal is not newer.
    EXPECT_FALSE(UpdateFeed::isNewer("1.2", "1.2.0"));
    // A part that is no number makes the version never newer, even though 1.2 would beat 1.0.
    EXPECT_FALSE(UpdateFeed::isNewer("1.2.x", "1.0"));
}

TEST(AppUpdater, ExistsOnlyWithAFeedAndAKeyOutsideScreenshotMode) {
    auto defaults = UserDefaults::inMemory();
    const auto made = [&defaults](std::string feed, std::string key, bool screenshots) {
        AppUpdater::Configuration configuration{.feed = std::move(feed),
                                                .publicKey = std::move(key),
                                                .screenshotMode = screenshots,
                                                .arguments = {},
                                                .updater = {}};
        configuration.updater.defaults = defaults.get();
        // Set before the AppUpdater is built, so it finds automatic checks already off.
        defaults->set(SoftwareUpdater::automaticChecksKey, false);
        return AppUpdater(std::move(configuration)).hasController();
    };
    EXPECT_TRUE(made("https://example.org/feed", "a2V5", false));
    EXPECT_FALSE(made("https://example.org/feed", "", false));
    EXPECT_FALSE(made("", "a2V5", false));
    EXPECT_FALSE(made("https://example.org/feed", "a2V5", true));
}

class UpdateChecks : public ::testing::Test {
protected:
    SoftwareUpdater::Configuration configuration(const QString& feedPath) {
        // The server's certificate is self-signed, so it has to be handed over as an extra root
        // for the HTTPS connection to be accepted.
        return {.feed = server.url(feedPath),
                .publicKey = sign(seed, "").publicKey.toStdString(),
                .currentVersion = QStringLiteral("1.0.0"),
                .defaults = defaults.get(),
                .downloads = downloads.path(),
                .extraTrustedRoots = {identity.certificate}};
    }
    // Starts one check, by the member or in the background, and waits for its outcome. If none
    // comes in time the test fails and a default Outcome is returned.
    SoftwareUpdater::Outcome run(SoftwareUpdater& updater, bool user) {
        std::optional<SoftwareUpdater::Outcome> outcome;
        // Connected before the check starts, so an outcome reported during the call itself is
        // caught too. The lambda refers to a local variable, hence the disconnect before
        // returning: the same updater may be run again.
        const auto connection =
            QObject::connect(&updater, &SoftwareUpdater::checked,
                             [&outcome](const SoftwareUpdater::Outcome& found, bool) { outcome = found; });
        user ? updater.checkForUpdates() : updater.checkForUpdatesInBackground();
        // While the check runs no other can start.
        EXPECT_TRUE(outcome || !updater.canCheckForUpdates());
        EXPECT_TRUE(eventually([&outcome] { return outcome.has_value(); }));
        QObject::disconnect(connection);
        EXPECT_TRUE(updater.canCheckForUpdates());
        return outcome.value_or(SoftwareUpdater::Outcome{});
    }
    // Hidden files are listed too, so a leftover under a dotted name would show up.
    QStringList downloaded() const { return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden); }

    // Declared before the server, which is built from its certificate and key; members are
    // initialised in order of declaration.
    testing::TestIdentity identity = testing::TestCertificates::selfSigned();
    testing::TestWebServer server{testing::TestWebServer::Scheme::https, identity.certificate, identity.key};
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    QTemporaryDir downloads;
};

TEST_F(UpdateChecks, ANewerBuildIsReportedAndDownloadedOnlyWhenItsHashMatches) {
    const QByteArray build = QByteArray("the new build ").repeated(1000);
    const QByteArray sha = QCryptographicHash::hash(build, QCryptographicHash::Sha256);
    server.answer("/velmorin-9.0.0.tar.gz", {.body = build});
    server.answer("/feed", {.body = signedFeed(body(server.url("/velmorin-9.0.0.tar.gz").toString(), sha))});
    // Rightly signed, but the hash is 32 times 'x' and not that of the build, so the mismatch can
    // show only once the file has been fetched.
    server.answer("/bad-feed", {.body = signedFeed(body(server.url("/velmorin-9.0.0.tar.gz").toString(),
                                                        QByteArray(32, 'x')))});
    SoftwareUpdater updater(configuration("/feed"));
    EXPECT_FALSE(updater.lastUpdateCheckDate());

    auto outcome = run(updater, true);
    EXPECT_EQ(outcome.kind, SoftwareUpdater::Outcome::Kind::newer);
    // Automatic downloading has not been turned on yet, so the newer build is reported and nothing
    // is saved.
    EXPECT_TRUE(downloaded().isEmpty());
    EXPECT_TRUE(updater.lastUpdateCheckDate());
    EXPECT_EQ(AppUpdater::noticeFor(outcome, true).text,
              "Get it from " + server.url("/velmorin-9.0.0.tar.gz").toString() +
                  ". Install it with your system's package tools.");

    updater.setAutomaticallyDownloadsUpdates(true);
    outcome = run(updater, false);
    EXPECT_EQ(downloaded(), QStringList{QStringLiteral("velmorin-9.0.0.tar.gz")});
    QFile file(QDir(downloads.path()).filePath(QStringLiteral("velmorin-9.0.0.tar.gz")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), build);

    SoftwareUpdater tampered(configuration("/bad-feed"));
    tampered.setAutomaticallyDownloadsUpdates(true);
    outcome = run(tampered, false);
    EXPECT_TRUE(outcome.downloadedFile.isEmpty());
    // The one file is left from the earlier run, since both updaters share the folder.
    EXPECT_EQ(downloaded().size(), 1);
}

TEST_F(UpdateChecks, FeedsThatDoNotCheckOutFailAndHttpIsNeverFetched) {
    const QByteArray sha(32, 'a');
    server.answer("/other-key", {.body = signedFeed(body("https://example.org/v", sha), otherSeed)});
    // The feed's version equals the configured 1.0.0, so it passes the signature check and still
    // offers nothing newer.
    server.answer("/same", {.body = signedFeed(body("https://example.org/v", sha, "1.0.0"))});
    SoftwareUpdater otherKey(configuration("/other-key"));
    EXPECT_EQ(run(otherKey, true).kind, SoftwareUpdater::Outcome::Kind::failed);
    SoftwareUpdater same(configuration("/same"));
    EXPECT_EQ(run(same, true).kind, SoftwareUpdater::Outcome::Kind::upToDate);

    testing::TestWebServer plain(testing::TestWebServer::Scheme::http);
    // This server would answer with a rightly signed feed, so the failure must come from the http
    // address. The count of zero requests below shows it was refused before anything was sent.
    plain.answer("/feed", {.body = signedFeed(body("https://example.org/v", sha))});
    auto settings = configuration("/feed");
    settings.feed = plain.url("/feed");
    SoftwareUpdater insecure(settings);
    EXPECT_EQ(run(insecure, true).kind, SoftwareUpdater::Outcome::Kind::failed);
    EXPECT_EQ(plain.totalRequests(), 0);
}

} // namespace
} // namespace velmorin
