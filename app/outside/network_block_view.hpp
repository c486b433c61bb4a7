#pragma once
// An outside account's block at the end of the buddy list: while it is not online its header and its
// state line, while it is online without groups its header and "Add a Buddy…", and an online
// account's last problem, which a click clears.
#include "app/outside/network_rules.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace velmorin {

class NetworkBadge;
class Networks;

class NetworkBlockView : public QWidget {
    Q_OBJECT

public:
    // `addBuddy` opens the add-buddy sheet for the connection.
    using AddBuddy = std::function<void(NetworkConnection&)>;

    NetworkBlockView(Networks& networks, const NetworkSections::Block& block, AddBuddy addBuddy,
                     QWidget* parent = nullptr);

    // The list's key of a block: one per account and kind, so a block that changes kind is a new one.
    static std::string key(const NetworkSections::Block& block);

    // Shows the block again with what changed of its header or problem; false when it is of another
    // account or kind and needs a view of its own.
    bool show(const NetworkSections::Block& block);
    const NetworkSections::Block& block() const { return block_; }
    // The header's menu, as the member gets it.
    std::vector<MenuItem> headerMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* makeHeader();

    Networks& networks_;
    NetworkSections::Block block_;
    AddBuddy addBuddy_;
    QPointer<NetworkConnection> connection_;
    QLabel* name_ = nullptr;
    NetworkBadge* badge_ = nullptr;
    QLabel* problem_ = nullptr;
    QVBoxLayout* headerSlot_ = nullptr;
};

} // namespace velmorin
