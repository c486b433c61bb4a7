#pragma once
// The application's one contact with the updater. It exists only when the build carries both an update
// feed and its public key (an empty value counts as missing: a key that verifies nothing is no key)
// and never in screenshot mode; without it every update command and setting stays hidden.
#include "app/platform/software_updater.hpp"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace velmorin {

class AppUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)

public:
    static constexpr const char* checkOption = "--check-for-updates";
    // Checks on their own run at most this often.
    static constexpr qint64 automaticIntervalSeconds = 24 * 60 * 60;

    struct Configuration {
        std::string feed;
        std::string publicKey;
        bool screenshotMode = false;
        std::vector<std::string> arguments;
        SoftwareUpdater::Configuration updater; // feed, key and version are filled from the fields above
    };
    // The build's feed and key, this process's arguments and screenshot mode.
    static Configuration built();
    // Made on first use from `built()` and kept for the whole process.
    static AppUpdater& shared();

    explicit AppUpdater(Configuration configuration, QObject* parent = nullptr);

    // The updater, or null.
    SoftwareUpdater* controller() const { return controller_; }
    bool hasController() const { return controller_ != nullptr; }
    bool canCheck() const { return canCheck_; }
    // A check the member asked for; its outcome is shown in a message.
    void checkForUpdates();

    // What to tell the member about a check; empty title: nothing to say.
    struct Notice {
        QString title;
        QString text;
    };
    static Notice noticeFor(const SoftwareUpdater::Outcome& outcome, bool userInitiated);

signals:
    void canCheckChanged();

private:
    void show(const SoftwareUpdater::Outcome& outcome, bool userInitiated);

    SoftwareUpdater* controller_ = nullptr;
    bool canCheck_ = false;
};

} // namespace velmorin
