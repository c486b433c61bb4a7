#pragma once
// The small sheet that adds a buddy to one outside account's server-side buddy list, optionally into a
// chosen group. It asks the connection and closes; the buddy shows up when the server says so. An add
// that can't go (the account went off meanwhile) says why and leaves the sheet up.
#include <QDialog>
#include <QPointer>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmorin {

class NetworkConnection;

class AddNetworkBuddySheet : public QDialog {
    Q_OBJECT

public:
    AddNetworkBuddySheet(NetworkConnection& network, std::optional<std::string> initialGroup,
                         QWidget* parent = nullptr);

    // The chosen group; "" when there is none to choose.
    std::string group() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void add();

    QPointer<NetworkConnection> network_;
    const std::optional<std::string> initialGroup_;
    QLineEdit* name_;
    QComboBox* group_ = nullptr;
    QPushButton* add_;
    QLabel* failure_;
    QLabel* notYet_ = nullptr;
    std::string chosen_;
};

} // namespace velmorin
