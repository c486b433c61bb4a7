/*
 * Builds the settings section that shows and changes how updates are fetched. The check boxes take
 * their state from the updater's controller and write changes back to it, while the button goes
 * through the updater itself. The controller may be null: the boxes then start unchecked and
 * changing them stores nothing. One function words the footer, for both the clock's refresh and
 * the controller's checked signal.
 */
#include "app/shell/update_settings_section.hpp"

#include "app/frame/settings_form.hpp"
#include "app/platform/app_updater.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "app/widgets/time/time_texts.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace velmorin {

QString UpdateSettings::footer(const std::optional<QDateTime>& lastCheck, const QDateTime& now) {
    if (!lastCheck) {
        return qs(whereFrom);
    }
    return QStringLiteral("Last checked ") + TimeTexts::relative(*lastCheck, now) + u'.';
}

void UpdateSettings::addTo(SettingsForm& form, AppUpdater& updater) {
    SoftwareUpdater* controller = updater.controller();
    auto* footerLabel = new SettingsFooter(QString());
    // "Last checked 5 minutes ago" counts on from the app's clock while the pane shows it.
    const QPointer<SoftwareUpdater> checker(controller);
    // The guarded pointer turns null once the controller is destroyed, so a later tick falls back
    // to the sentence about where updates come from.
    ScreenClock::follow(*footerLabel, ScreenClock::Cadence::minute, [checker](Date) {
        return footer(checker ? checker->lastUpdateCheckDate() : std::nullopt, ScreenClock::dateTime());
    });
    QFormLayout* rows = form.section(QStringLiteral("Updates"), footerLabel);
    auto* checks = new QCheckBox(QStringLiteral("Check for updates automatically"));
    checks->setObjectName("automaticChecks");
    // Set before the toggled handlers are connected, so that showing the stored choice doesn't
    // write it back.
    checks->setChecked(controller != nullptr && controller->automaticallyChecksForUpdates());
    auto* downloads = new QCheckBox(QStringLiteral("Download and install them in the background"));
    downloads->setObjectName("automaticDownloads");
    downloads->setChecked(controller != nullptr && controller->automaticallyDownloadsUpdates());
    downloads->setEnabled(checks->isChecked());
    QObject::connect(checks, &QCheckBox::toggled, checks, [controller, downloads](bool on) {
        // Only greys the box out: its tick and the stored download choice stay, and return when
        // checks are switched on again.
        downloads->setEnabled(on);
        if (controller != nullptr) {
            controller->setAutomaticallyChecksForUpdates(on);
        }
    });
    QObject::connect(downloads, &QCheckBox::toggled, downloads, [controller](bool on) {
        if (controller != nullptr) {
            controller->setAutomaticallyDownloadsUpdates(on);
        }
    });
    rows->addRow(checks);
    rows->addRow(downloads);

    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* checkNow = new QPushButton(QStringLiteral("Check Now"));
    checkNow->setObjectName("checkNow");
    checkNow->setEnabled(updater.canCheck());
    // The button is the context object, so the connection ends with it; the updater is held by
    // reference and must outlive the button.
    QObject::connect(&updater, &AppUpdater::canCheckChanged, checkNow,
                     [checkNow, &updater] { checkNow->setEnabled(updater.canCheck()); });
    QObject::connect(checkNow, &QPushButton::clicked, checkNow, [&updater] { updater.checkForUpdates(); });
    auto* version = new SettingsFooter(QStringLiteral("Velmorin ") + qs(VelmorinVersion::display()));
    version->setFont(QFont());
    version->setWordWrap(false);
    layout->addWidget(checkNow);
    layout->addStretch(1);
    layout->addWidget(version);
    rows->addRow(line);
    if (controller != nullptr) {
        // Shows a new check date at once instead of at the next minute.
        QObject::connect(controller, &SoftwareUpdater::checked, footerLabel, [footerLabel, controller] {
            footerLabel->setText(
                UpdateSettings::footer(controller->lastUpdateCheckDate(), ScreenClock::dateTime()));
        });
    }
}

} // namespace velmorin
