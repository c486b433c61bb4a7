#pragma once
// The thin strip of chips beneath the buddy list: the main service's presence first, then one chip per
// outside account, each a menu to sign that account on or off and to choose how it shows itself, with
// a prompt for an away message. Absent while no outside account is active.
#include <QInputDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <map>
#include <string>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace velmorin {

class Account;
class ConnectionLight;
class ConnectionStatus;
class NetworkConnection;
class Networks;
struct Look;

class NetworkBar : public QWidget {
    Q_OBJECT

public:
    // The main service's chip shows the member's presence and name, and whether the session reconnects.
    NetworkBar(Account& account, const ConnectionStatus& connection, Networks& networks,
               QWidget* parent = nullptr);

    // The chip of an outside account, or of the main service with a null id.
    QWidget* chip(const QUuid& id) const;
    // Opens the away prompt for the account (what "Away…" does).
    void askAway(const QUuid& id);
    QInputDialog* awayPrompt() const { return prompt_; }
    const std::string& awayText() const { return awayText_; }
    // Whether the bar fills its own background: not when the skin has a window surface to show through.
    static bool drawsOwnSurface(const Look& look);

private:
    struct Chip {
        QWidget* widget;
        ConnectionLight* light;
        QLabel* label;
    };
    Chip makeChip(bool menu);
    void rebuild();
    void rebuildLater();
    void refresh();
    void showSurface();

    Account& account_;
    const ConnectionStatus& connection_;
    Networks& networks_;
    QHBoxLayout* row_;
    std::map<QUuid, Chip> chips_;
    bool rebuildQueued_ = false;
    QPointer<QInputDialog> prompt_;
    std::string awayText_;
};

} // namespace velmorin
