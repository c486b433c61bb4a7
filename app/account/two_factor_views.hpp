#pragma once
// Sign-in codes: the "Sign-In Codes" section of the Privacy & Account pane with the remembered
// devices, the sheet that turns codes on (password, setup key, first code) and the one that turns
// them off.
#include "clientkit/session/records/two_factor.hpp"

#include <QDialog>
#include <QGroupBox>
#include <QPointer>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class Account;
class SignInCodeField;

class TurnOnTwoFactorSheet : public QDialog {
    Q_OBJECT

public:
    // With a preview setup the sheet opens on the key step (the screenshot mode's sample).
    TurnOnTwoFactorSheet(Account& account, std::optional<TwoFactorSetup> preview, QWidget* parent = nullptr);

private:
    void showStep(int step);
    void refresh();
    QWidget* passwordStep();
    QWidget* keyStep();
    QWidget* confirmedStep();
    void start();
    void confirm();

    Account& account_;
    QVBoxLayout* column_;
    QWidget* step_ = nullptr;
    QLineEdit* password_ = nullptr;
    SignInCodeField* code_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* action_ = nullptr;
    QLabel* notYet_ = nullptr;
    std::optional<TwoFactorSetup> setup_;
    std::optional<std::string> error;
    bool working_ = false;
    bool copied_ = false;
    bool done_ = false;
};

class TurnOffTwoFactorSheet : public QDialog {
    Q_OBJECT

public:
    explicit TurnOffTwoFactorSheet(Account& account, QWidget* parent = nullptr);

private:
    void refresh();
    void turnOff();

    Account& account_;
    QLineEdit* password_;
    SignInCodeField* code_;
    QLabel* error_;
    QPushButton* action_;
    QLabel* notYet_ = nullptr;
    bool working_ = false;
};

class TwoFactorSection : public QGroupBox {
    Q_OBJECT

public:
    explicit TwoFactorSection(Account& account, QWidget* parent = nullptr);

    QDialog* sheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void present(QDialog* sheet);

    Account& account_;
    QVBoxLayout* rows_;
    QPointer<QDialog> sheet_;
};

} // namespace velmorin
