#pragma once
// The sheet that adds an outside AIM account or edits one: server, protocol, screen name, password,
// automatic sign-on, the buddy icon, the profile; when editing, it can also remove the account. Nothing
// reaches the store until Add, Save or Remove Account.
#include "app/outside/account_rules.hpp"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmorin {

class ExactPlainTextEdit;
class Networks;

class NetworkAccountSheet : public QDialog {
    Q_OBJECT

public:
    NetworkAccountSheet(Networks& networks, NetworkAccount account, bool isNew, QWidget* parent = nullptr);

    AccountSheetRules::Fields fields() const;
    bool canSave() const;

private:
    void protocolChanged();
    void update();
    void save();

    Networks& networks_;
    NetworkAccount account_;
    const bool isNew_;
    QFormLayout* form_;
    QComboBox* server_;
    QComboBox* protocol_;
    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* screenName_;
    QLineEdit* password_;
    QCheckBox* autoSignOn_;
    QCheckBox* sendIcon_;
    ExactPlainTextEdit* profile_;
    QPushButton* siteLink_ = nullptr;
    QLabel* tocNote_;
    QPushButton* save_;
    QLabel* notYet_ = nullptr;
};

} // namespace velmorin
