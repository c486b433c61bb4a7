#pragma once
// The least update framework this desktop needs: fetches the signed feed over https, tells whether a
// newer build exists, and in the background may download it (checked against the feed's SHA-256) into
// the Downloads folder. Installing is left to the system's package tools. It keeps its two automatic
// settings and the date of its last check in the settings.
#include "app/platform/update_feed.hpp"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>

#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmorin {

class UserDefaults;

class SoftwareUpdater : public QObject {
    Q_OBJECT

public:
    static constexpr std::string_view automaticChecksKey = "updates.automaticChecks";
    static constexpr std::string_view automaticDownloadsKey = "updates.automaticDownloads";
    static constexpr std::string_view lastCheckKey = "updates.lastCheck";
    static constexpr int timeoutMs = 30'000;
    static constexpr qint64 maximumDownloadBytes = 1'000'000'000;

    struct Configuration {
        QUrl feed;
        std::string publicKey; // base64
        QString currentVersion;
        UserDefaults* defaults = nullptr;
        QString downloads;                        // the Downloads folder when empty
        QList<QSslCertificate> extraTrustedRoots; // trusted like the system's roots (tests)
    };

    // What a check found.
    struct Outcome {
        enum class Kind { upToDate, newer, failed } kind;
        std::optional<UpdateFeed> feed;
        QString downloadedFile; // set after a background download that checked out
        QString problem;        // set when failed
    };

    explicit SoftwareUpdater(Configuration configuration, QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    bool canCheckForUpdates() const { return !busy_; }
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);
    std::optional<QDateTime> lastUpdateCheckDate() const;

    // A check nobody asked for: downloads a newer build when automatic downloads are on.
    void checkForUpdatesInBackground();
    // A check the member asked for: reports without downloading.
    void checkForUpdates();

signals:
    void canCheckForUpdatesChanged();
    void checked(const SoftwareUpdater::Outcome& outcome, bool userInitiated);

private:
    void check(bool userInitiated);
    void finishCheck(QNetworkReply* reply, bool userInitiated);
    void download(const UpdateFeed& feed);
    void finish(Outcome outcome, bool userInitiated);
    void setBusy(bool busy);
    QNetworkReply* get(const QUrl& url);

    Configuration configuration_;
    QNetworkAccessManager* network_;
    bool busy_ = false;
};

} // namespace velmorin
