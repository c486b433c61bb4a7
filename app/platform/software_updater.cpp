/*
 * Fetches the update feed over https, compares its version with the running one and reports one
 * outcome through `checked`; it installs nothing. A background check may go on to download the new
 * version when the setting allows it, while a check the member asked for stops at the news. The
 * busy flag covers the whole path from feed to saved file, and a check asked for meanwhile is
 * dropped. Paths end in `finish`, which clears the flag before it reports. Network work runs on
 * signals, so the methods return at once.
 */
#include "app/platform/software_updater.hpp"
#include "app/widgets/text/std_text.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QStandardPaths>

#include <memory>

namespace velmorin {
namespace {

// Without settings of its own in the configuration, the updater uses the program's standard ones.
UserDefaults& settingsOf(const SoftwareUpdater::Configuration& configuration) {
    return configuration.defaults != nullptr ? *configuration.defaults : UserDefaults::standard();
}

// A name for the download that stays inside the Downloads folder and takes no other file's place.
QString downloadPath(const QString& folder, const QUrl& url) {
    QString name = QFileInfo(url.path()).fileName();
    // An address that ends in a slash gives no name, and a leading dot would make the file hidden;
    // both get the fixed name.
    if (name.isEmpty() || name.startsWith(u'.')) {
        name = QStringLiteral("velmorin-update");
    }
    const QFileInfo info(name);
    QString candidate = QDir(folder).filePath(name);
    // Counts up from 2 until a name is free: with app.tar.gz taken it tries "app (2).tar.gz", then
    // "app (3).tar.gz". The whole suffix is kept together so that the file type survives.
    for (int n = 2; QFileInfo::exists(candidate); ++n) {
        const QString suffix = info.completeSuffix().isEmpty() ? QString() : u'.' + info.completeSuffix();
        candidate =
            QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(info.baseName()).arg(n).arg(suffix));
    }
    return candidate;
}

} // namespace

SoftwareUpdater::SoftwareUpdater(Configuration configuration, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)), network_(new QNetworkAccessManager(this)) {
    // Redirects are followed, but not from https down to http.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

SoftwareUpdater::~SoftwareUpdater() = default;

bool SoftwareUpdater::automaticallyChecksForUpdates() const {
    // Checks are on until the member turns them off; downloads, below, are off until turned on.
    return settingsOf(configuration_).flag(automaticChecksKey).value_or(true);
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on) {
    settingsOf(configuration_).set(automaticChecksKey, on);
}

bool SoftwareUpdater::automaticallyDownloadsUpdates() const {
    return settingsOf(configuration_).flag(automaticDownloadsKey).value_or(false);
}

void SoftwareUpdater::setAutomaticallyDownloadsUpdates(bool on) {
    settingsOf(configuration_).set(automaticDownloadsKey, on);
}

std::optional<QDateTime> SoftwareUpdater::lastUpdateCheckDate() const {
    const auto text = settingsOf(configuration_).string(lastCheckKey);
    if (!text) {
        return std::nullopt;
    }
    // The same format that `finishCheck` writes. Text that doesn't parse counts as no check so
    // far.
    const QDateTime date = QDateTime::fromString(qs(*text), Qt::ISODateWithMs);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

void SoftwareUpdater::checkForUpdatesInBackground() {
    check(false);
}

void SoftwareUpdater::checkForUpdates() {
    check(true);
}

QNetworkReply* SoftwareUpdater::get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    if (!configuration_.extraTrustedRoots.isEmpty()) {
        // Starts from a copy of the default configuration, so the extra roots add to the usual
        // ones and apply to this request alone.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(configuration_.extraTrustedRoots);
        request.setSslConfiguration(ssl);
    }
    return network_->get(request);
}

void SoftwareUpdater::check(bool userInitiated) {
    if (busy_) {
        return;
    }
    // Refused before the busy flag is set and before a date is recorded: nothing was sent.
    if (configuration_.feed.scheme() != QStringLiteral("https")) {
        finish({.kind = Outcome::Kind::failed,
                .feed = {},
                .downloadedFile = {},
                .problem = QStringLiteral("The update feed's address is not https.")},
               userInitiated);
        return;
    }
    setBusy(true);
    QNetworkReply* reply = get(configuration_.feed);
    // Stops an oversized feed while it is still arriving. The abort also ends in `finished`, with
    // an error, so it is reported like a feed that couldn't be reached.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > UpdateFeed::maximumBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, userInitiated] { finishCheck(reply, userInitiated); });
}

void SoftwareUpdater::finishCheck(QNetworkReply* reply, bool userInitiated) {
    reply->deleteLater();
    // Recorded before the result is known, so a failed check counts as a check too.
    settingsOf(configuration_)
        .set(lastCheckKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString());
    if (reply->error() != QNetworkReply::NoError) {
        finish({.kind = Outcome::Kind::failed,
                .feed = {},
                .downloadedFile = {},
                .problem = QStringLiteral("Couldn't reach the update feed.")},
               userInitiated);
        Log::app().error("update check failed: " + reply->errorString().toStdString());
        return;
    }
    // Gives either a problem as text or the feed. The text goes to the log, and the member gets a
    // general sentence.
    auto feed = UpdateFeed::read(reply->readAll(), configuration_.publicKey);
    if (auto* problem = std::get_if<std::string>(&feed)) {
        Log::app().error("update feed refused: " + *problem);
        finish({.kind = Outcome::Kind::failed,
                .feed = {},
                .downloadedFile = {},
                .problem = QStringLiteral("The update feed didn't check out.")},
               userInitiated);
        return;
    }
    const UpdateFeed& found = std::get<UpdateFeed>(feed);
    if (!UpdateFeed::isNewer(found.version, configuration_.currentVersion)) {
        finish({.kind = Outcome::Kind::upToDate, .feed = found, .downloadedFile = {}, .problem = {}},
               userInitiated);
        return;
    }
    // `finish` isn't called yet, so the updater stays busy until the download is over.
    if (!userInitiated && automaticallyDownloadsUpdates()) {
        download(found);
        return;
    }
    finish({.kind = Outcome::Kind::newer, .feed = found, .downloadedFile = {}, .problem = {}}, userInitiated);
}

// Streams the file to disk while hashing it, and keeps it only if the digest equals the feed's.
// Every ending reports `newer`, since the new version exists either way; an empty `downloadedFile`
// tells that no file was saved. The outcome counts as not asked for by the member, because only
// background checks come here.
void SoftwareUpdater::download(const UpdateFeed& feed) {
    QString folder = configuration_.downloads;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }
    QDir().mkpath(folder);
    const QString path = downloadPath(folder, feed.url);
    // QSaveFile writes to a temporary file and takes the final name on commit, so a partial
    // download never appears under it. The handlers share the file and the hash, which live until
    // the reply lets go of them.
    auto file = std::make_shared<QSaveFile>(path);
    auto hash = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
    if (!file->open(QIODevice::WriteOnly)) {
        finish({.kind = Outcome::Kind::newer, .feed = feed, .downloadedFile = {}, .problem = {}}, false);
        return;
    }
    QNetworkReply* reply = get(feed.url);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, file, hash] {
        const QByteArray chunk = reply->readAll();
        hash->addData(chunk);
        // Checked before the chunk is written. Too many bytes or a short write aborts the reply,
        // and the `finished` handler then discards the file.
        if (file->pos() + chunk.size() > maximumDownloadBytes || file->write(chunk) != chunk.size()) {
            reply->abort();
        }
    });
    // The feed is captured as a copy, because the caller's own is gone by the time this runs.
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, hash, feed, path] {
        reply->deleteLater();
        // Bytes may still be waiting when the reply finishes; without them the digest wouldn't
        // match.
        const QByteArray rest = reply->readAll();
        hash->addData(rest);
        file->write(rest);
        const bool intact = reply->error() == QNetworkReply::NoError && hash->result() == feed.sha256;
        if (!intact) {
            // Nothing that failed the check is left behind.
            file->cancelWriting();
            Log::app().error("update download refused: " +
                             (reply->error() != QNetworkReply::NoError
                                  ? reply->errorString().toStdString()
                                  : std::string("its SHA-256 does not match the feed")));
            finish({.kind = Outcome::Kind::newer, .feed = feed, .downloadedFile = {}, .problem = {}}, false);
            return;
        }
        // Fails as well if an earlier write did, and the outcome then carries no path.
        const bool saved = file->commit();
        finish({.kind = Outcome::Kind::newer,
                .feed = feed,
                .downloadedFile = saved ? path : QString(),
                .problem = {}},
               false);
    });
}

void SoftwareUpdater::finish(Outcome outcome, bool userInitiated) {
    // Cleared before the report, so a receiver of `checked` can start the next check right away.
    setBusy(false);
    emit checked(outcome, userInitiated);
}

void SoftwareUpdater::setBusy(bool busy) {
    // Signals only a real change: a check refused before it became busy causes none.
    if (busy_ != busy) {
        busy_ = busy;
        emit canCheckForUpdatesChanged();
    }
}

} // namespace velmorin
