#pragma once
// What the main window shows once signed on, until the buddy list itself arrives: the member's header,
// the reconnecting banner below it, the live banners, the tour card, and the toolbar whose buttons the
// tour points at.
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velmorin {

class ChatClient;
class TourHighlight;
class WindowRegistry;

class BuddyListStandIn : public QWidget {
    Q_OBJECT

public:
    BuddyListStandIn(ChatClient& client, WindowRegistry& windows, QWidget* parent = nullptr);

private:
    void showHeader();
    void showReconnecting();
    void showLiveAlerts();
    void showTour();
    void showToolbar();

    ChatClient& client_;
    WindowRegistry& windows_;
    QLabel* header_;
    QWidget* reconnecting_ = nullptr;
    QVBoxLayout* reconnectingSlot_;
    QVBoxLayout* alertsSlot_;
    QVBoxLayout* tourSlot_;
    QWidget* toolbar_;
    QHBoxLayout* toolbarRow_;
    std::vector<TourHighlight*> highlights_;
};

} // namespace velmorin
