#pragma once
// The strip under the member's header while the session is reconnecting: why, how long until the
// next attempt (counted down once a second, by the screen's ticker, on the session's own timers), and a way
// to sign off instead.
#include <QColor>
#include <QPalette>
#include <QWidget>

#include <chrono>

#include <optional>
#include <string>

class QLabel;

namespace velmorin {

class ConnectionStatus;
class SessionControls;

class ReconnectingBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* reconnectingText = "Reconnecting\u2026";

    // The title: the session's reason, or "Reconnecting…".
    static QString title(const std::optional<std::string>& reason);
    // "Trying again in 12s", the seconds rounded up from whole milliseconds; "Reconnecting…" when no
    // attempt is waiting or it is due.
    static QString detail(const std::optional<std::chrono::milliseconds>& untilNextAttempt);

    ReconnectingBanner(const ConnectionStatus& connection, SessionControls& controls,
                       QWidget* parent = nullptr);

    // The banner's ground: the window's colour under a tint of gold.
    static QColor ground(const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const ConnectionStatus& connection_;
    SessionControls& controls_;
    QLabel* title_;
    QLabel* detail_;
};

} // namespace velmorin
