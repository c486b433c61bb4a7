/*
 * Builds the process's updater from the build's feed and key, decides at construction whether a
 * check is due, and turns each check's outcome into a message box. Without a feed or a key, or in
 * screenshot mode, the constructor returns early and controller_ stays null, which checkForUpdates
 * takes as nothing to do. Otherwise outcomes arrive by signal at show, which asks noticeFor for
 * the words and stays silent when the title is empty.
 */
#include "app/platform/app_updater.hpp"

#include "app/screenshots/snapshots.hpp"

#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace velmorin {

AppUpdater::Configuration AppUpdater::built() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) {
        arguments.push_back(argument.toStdString());
    }
    // Must be read before the list is moved into the result below.
    const bool screenshots = Snapshots::requestedDirectory(arguments).has_value();
    return {.feed = std::string(build_info::updateFeed),
            .publicKey = std::string(build_info::updatePublicKey),
            .screenshotMode = screenshots,
            .arguments = std::move(arguments),
            .updater = {}};
}

AppUpdater& AppUpdater::shared() {
    // The first call needs a running application object, since both the arguments and the parent
    // come from it. That parent owns the updater, so the reference is good only as long as the
    // application object lives.
    static AppUpdater* updater = new AppUpdater(built(), QCoreApplication::instance());
    return *updater;
}

AppUpdater::AppUpdater(Configuration configuration, QObject* parent) : QObject(parent) {
    if (configuration.feed.empty() || configuration.publicKey.empty() || configuration.screenshotMode) {
        return;
    }
    SoftwareUpdater::Configuration updater = std::move(configuration.updater);
    updater.feed = QUrl(qs(configuration.feed));
    updater.publicKey = configuration.publicKey;
    // A version already set in the configuration wins over the build's own.
    if (updater.currentVersion.isEmpty()) {
        updater.currentVersion = qs(VelmorinVersion::marketing);
    }
    controller_ = new SoftwareUpdater(std::move(updater), this);
    // Keeps a copy of the controller's state, so canCheckChanged goes out only when the value
    // really differs. It is called once by hand below to pick up the state from before the
    // connection.
    const auto follow = [this] {
        if (canCheck_ != controller_->canCheckForUpdates()) {
            canCheck_ = controller_->canCheckForUpdates();
            emit canCheckChanged();
        }
    };
    connect(controller_, &SoftwareUpdater::canCheckForUpdatesChanged, this, follow);
    connect(controller_, &SoftwareUpdater::checked, this, &AppUpdater::show);
    follow();

    const bool asked =
        std::ranges::find(configuration.arguments, checkOption) != configuration.arguments.end();
    // No recorded check counts as due. Otherwise a full day must have passed: 86,399 seconds is
    // too soon, 86,400 is enough.
    const auto last = controller_->lastUpdateCheckDate();
    const bool due = controller_->automaticallyChecksForUpdates() &&
                     (!last || last->secsTo(QDateTime::currentDateTimeUtc()) >= automaticIntervalSeconds);
    // The command line option forces a check even when automatic checks are off or the last was an
    // hour ago.
    if (asked || due) {
        controller_->checkForUpdatesInBackground();
    }
}

void AppUpdater::checkForUpdates() {
    if (controller_ != nullptr) {
        controller_->checkForUpdates();
    }
}

// A newer version is told however the check began; being up to date or failing is told only to a
// member who asked. A newer outcome must carry its feed, which is read here without a test.
AppUpdater::Notice AppUpdater::noticeFor(const SoftwareUpdater::Outcome& outcome, bool userInitiated) {
    using Kind = SoftwareUpdater::Outcome::Kind;
    const QString closing = QStringLiteral("Install it with your system's package tools.");
    switch (outcome.kind) {
    case Kind::newer: {
        const QString title = QStringLiteral("Velmorin %1 is available").arg(outcome.feed->version);
        if (!outcome.downloadedFile.isEmpty()) {
            // Both values go into one arg call, so a "%2" inside the file's path is left as it is.
            return {title,
                    QStringLiteral("It's downloaded to %1 and checked against Velmorin's signature. %2")
                        .arg(outcome.downloadedFile, closing)};
        }
        return {title, QStringLiteral("Get it from %1. %2").arg(outcome.feed->url.toString(), closing)};
    }
    case Kind::upToDate:
        return userInitiated ? Notice{QStringLiteral("You're up to date"),
                                      QStringLiteral("Velmorin %1 is the newest version.")
                                          .arg(qs(VelmorinVersion::marketing))}
                             : Notice{};
    case Kind::failed:
        return userInitiated ? Notice{QStringLiteral("Couldn't check for updates"), outcome.problem}
                             : Notice{};
    }
    return {};
}

void AppUpdater::show(const SoftwareUpdater::Outcome& outcome, bool userInitiated) {
    const Notice notice = noticeFor(outcome, userInitiated);
    if (notice.title.isEmpty()) {
        return;
    }
    // The box has no parent, so deleting itself on close is what frees it. Plain text keeps markup
    // in an address or a problem from being rendered, and open returns at once instead of blocking
    // the signal that led here.
    auto* box = new QMessageBox(QMessageBox::Information, PlainText::title(notice.title), notice.text,
                                QMessageBox::Ok);
    box->setObjectName("updateNotice");
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace velmorin
