#pragma once
// The Accounts page of the settings window: the outside networks on or off, and every stored outside
// AIM account with its service, protocol and state, signed on or off here and edited in its sheet.
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class Networks;
class NetworkAccountSheet;
class SettingsFooter;
struct NetworkAccount;

class AccountsSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit AccountsSettingsView(Networks& networks, QWidget* parent = nullptr);

    // Opens the sheet for a new account or a stored one.
    void edit(const NetworkAccount& account);
    NetworkAccountSheet* sheet() const;
    void fitHeight();

protected:
    void showEvent(QShowEvent* event) override;

private:
    class AccountRow;
    void showEnabled();
    // Rows are made again a turn later, so that a row's own button is never deleted under its click.
    void rowsChanged();
    void makeRows();

    Networks& networks_;
    QCheckBox* enabled_;
    QGroupBox* accounts_;
    SettingsFooter* accountsFooter_;
    QVBoxLayout* rows_;
    bool rowsQueued_ = false;
    QPointer<NetworkAccountSheet> sheet_;
};

} // namespace velmorin
