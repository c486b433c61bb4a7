/*
 * Lays out the Advanced settings and connects the two log buttons. The update section appears only
 * when the updater has a controller, decided once at construction. The export takes the connected
 * server and the reveal takes the log's path at the moment of the click, so neither goes stale
 * while the pane stays open.
 */
#include "app/shell/advanced_settings_pane.hpp"

#include "app/frame/settings_form.hpp"
#include "app/platform/app_updater.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/shell/diagnostic_export.hpp"
#include "app/shell/update_settings_section.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/logging/diagnostic_log.hpp"
#include "clientkit/session/connection_status.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace velmorin {

AdvancedSettingsPane::AdvancedSettingsPane(const ConnectionStatus& connection, AppUpdater& updater,
                                           QWidget* parent)
    : QWidget(parent) {
    SettingsForm form(this);
    if (updater.hasController()) {
        UpdateSettings::addTo(form, updater);
    }
    QFormLayout* rows =
        form.section(QStringLiteral("Troubleshooting"), new SettingsFooter(qs(troubleshootingFooter)));
    auto* buttons = new QWidget;
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* exportLog = new QPushButton(QStringLiteral("Export Diagnostic Log\u2026"));
    exportLog->setObjectName("exportDiagnosticLog");
    auto* showLog = new QPushButton(QStringLiteral("Show Log in File Manager"));
    showLog->setObjectName("showLog");
    layout->addWidget(exportLog);
    layout->addWidget(showLog);
    layout->addStretch(1);
    rows->addRow(buttons);
    form.addStretch();

    // The connection is captured by reference and has to outlive the pane.
    connect(exportLog, &QPushButton::clicked, this, [this, &connection, exportLog] {
        // The export may report back after the pane is gone. The QPointer turns null when the
        // button is deleted, so a late report is dropped.
        QPointer<QPushButton> button(exportLog);
        exportDiagnosticLog(connection.connectedServer(), window(), [button](bool busy) {
            if (button) {
                // Disabled while busy, the button cannot start a second export; the report with
                // false restores both its state and its title.
                button->setEnabled(!busy);
                button->setText(busy ? QStringLiteral("Exporting\u2026")
                                     : QStringLiteral("Export Diagnostic Log\u2026"));
            }
        });
    });
    connect(showLog, &QPushButton::clicked, this,
            [this] { DesktopCalls::revealItem(qs(DiagnosticLog::shared().file().string()), this); });
}

} // namespace velmorin
