#pragma once
// The Advanced pane: the update settings when the updater exists, and the troubleshooting section that
// exports the diagnostic log or shows the current log file.
#include <QWidget>

namespace velmorin {

class AppUpdater;
class ConnectionStatus;

class AdvancedSettingsPane : public QWidget {
    Q_OBJECT

public:
    // The exported log names the server the member signed on to.
    AdvancedSettingsPane(const ConnectionStatus& connection, AppUpdater& updater, QWidget* parent = nullptr);

    static constexpr const char* troubleshootingFooter =
        "Velmorin keeps a log of connections, reconnects, and errors, never passwords or message contents. "
        "Export "
        "it to send with a bug report.";
};

} // namespace velmorin
