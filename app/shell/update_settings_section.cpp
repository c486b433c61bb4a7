#include "app/shell/update_settings_section.hpp"

#include "app/platform/app_updater.hpp"
#include "app/frame/settings_form.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <unicode/reldatefmt.h>

namespace velmorin {
namespace {

// "yesterday", "3 hours ago": the largest whole unit, in the member's locale.
QString relative(const QDateTime& then, const QDateTime& now) {
    const qint64 seconds = then.secsTo(now);
    struct Step {
        qint64 size;
        UDateRelativeUnit unit;
    };
    static constexpr Step steps[] = {{365 * 86400, UDAT_RELATIVE_YEARS}, {30 * 86400, UDAT_RELATIVE_MONTHS},
                                     {7 * 86400, UDAT_RELATIVE_WEEKS},   {86400, UDAT_RELATIVE_DAYS},
                                     {3600, UDAT_RELATIVE_HOURS},        {60, UDAT_RELATIVE_MINUTES}};
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale::getDefault(), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString out;
    if (U_FAILURE(status)) {
        return then.toString(Qt::ISODate);
    }
    for (const Step& step : steps) {
        if (seconds >= step.size) {
            const qint64 count = seconds / step.size;
            if (step.unit == UDAT_RELATIVE_DAYS && count == 1) {
                formatter.format(UDAT_DIRECTION_LAST, UDAT_ABSOLUTE_DAY, out, status);
            } else {
                formatter.format(static_cast<double>(count), UDAT_DIRECTION_LAST, step.unit, out, status);
            }
            return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length())
                                     : then.toString(Qt::ISODate);
        }
    }
    formatter.format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, out, status);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

} // namespace

QString UpdateSettings::footer(const std::optional<QDateTime>& lastCheck, const QDateTime& now) {
    if (!lastCheck) {
        return QString::fromUtf8(whereFrom);
    }
    return QStringLiteral("Last checked ") + relative(*lastCheck, now) + u'.';
}

void UpdateSettings::addTo(SettingsForm& form, AppUpdater& updater) {
    SoftwareUpdater* controller = updater.controller();
    auto* footerLabel = new SettingsFooter(
        footer(controller ? controller->lastUpdateCheckDate() : std::nullopt, QDateTime::currentDateTimeUtc()));
    QFormLayout* rows = form.section(QStringLiteral("Updates"), footerLabel);
    auto* checks = new QCheckBox(QStringLiteral("Check for updates automatically"));
    checks->setObjectName("automaticChecks");
    checks->setChecked(controller != nullptr && controller->automaticallyChecksForUpdates());
    auto* downloads = new QCheckBox(QStringLiteral("Download and install them in the background"));
    downloads->setObjectName("automaticDownloads");
    downloads->setChecked(controller != nullptr && controller->automaticallyDownloadsUpdates());
    downloads->setEnabled(checks->isChecked());
    QObject::connect(checks, &QCheckBox::toggled, checks, [controller, downloads](bool on) {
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
    QObject::connect(&updater, &AppUpdater::canCheckChanged, checkNow,
                     [checkNow, &updater] { checkNow->setEnabled(updater.canCheck()); });
    QObject::connect(checkNow, &QPushButton::clicked, checkNow, [&updater] { updater.checkForUpdates(); });
    auto* version = new SettingsFooter(QStringLiteral("Velmorin ") + QString::fromStdString(VelmorinVersion::display()));
    version->setFont(QFont());
    version->setWordWrap(false);
    layout->addWidget(checkNow);
    layout->addStretch(1);
    layout->addWidget(version);
    rows->addRow(line);
    if (controller != nullptr) {
        QObject::connect(controller, &SoftwareUpdater::checked, footerLabel, [footerLabel, controller] {
            footerLabel->setText(UpdateSettings::footer(controller->lastUpdateCheckDate(), QDateTime::currentDateTimeUtc()));
        });
    }
}

} // namespace velmorin
