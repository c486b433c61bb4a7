#pragma once
// What an outside network tells about one buddy (its Get Info): presence, sign-on time, warning level,
// away message and profile, with Send Message and Refresh. It asks the connection again each time it
// comes on screen and shows whatever the connection holds for the buddy.
#include "app/outside/network_window_rules.hpp"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmorin {

class AIMIcon;
class HeaderStrip;
class NetworkConnection;
class Networks;
class WindowRegistry;

class NetworkInfoWindow : public QWidget {
    Q_OBJECT

public:
    NetworkInfoWindow(Networks& networks, WindowRegistry& windows, std::string target,
                      QWidget* parent = nullptr);

    const std::string& target() const { return target_; }
    NetworkConnection* connection() const;
    // Asks the network again (what "Refresh" does).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showInfo();
    void showTitle();
    // The account is back on: what the window said while it was off is asked again.
    void stateChanged();
    void fillPanel(const OSCARInfo& info);

    Networks& networks_;
    WindowRegistry& windows_;
    const std::string target_;
    const NetworkTarget split_;
    QPointer<NetworkConnection> connection_;
    HeaderStrip* header_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* panel_ = nullptr;
    QLabel* unavailableText_ = nullptr;
    // The info the panel shows, for the presence line's minute.
    std::optional<OSCARInfo> shown_;
    QLabel* presence_ = nullptr;
    bool wasOnline_ = false;
    bool gone_ = false;
};

} // namespace velmorin
