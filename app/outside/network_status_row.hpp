#pragma once
// The one-line state of an outside account that is not online, in its section of the buddy list:
// progress while connecting, the failure with its retry countdown, or "Signed off", with "Sign On"
// where it helps.
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velmorin {

class NetworkConnection;
class Networks;

class NetworkStatusRow : public QWidget {
    Q_OBJECT

public:
    NetworkStatusRow(Networks& networks, NetworkConnection& network, QWidget* parent = nullptr);

    QString text() const;
    // "Trying again in Ns" while a retry is due, else empty.
    QString countdown() const;

private:
    void refresh();

    Networks& networks_;
    QPointer<NetworkConnection> network_;
    QWidget* spinner_;
    QLabel* mark_;
    QLabel* text_;
    QLabel* countdown_;
    QPushButton* signOn_;
};

} // namespace velmorin
