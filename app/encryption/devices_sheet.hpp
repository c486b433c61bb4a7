#pragma once
// "Where You're Signed On": every device of the account signed on now, each with a "Sign Off" button
// but this one. A window-modal sheet; the rows follow the session's device list while it is open.
#include <QDialog>

class QVBoxLayout;

namespace velmorin {

class Account;

class DevicesSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 420;

    explicit DevicesSheet(Account& account, QWidget* parent = nullptr);

private:
    void showDevices();

    Account& account_;
    QVBoxLayout* rows_;
};

} // namespace velmorin
