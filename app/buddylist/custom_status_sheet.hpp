#pragma once
// The sheet "Set a Status": a preset or a text of one's own, an emoji, the busy mark and when it
// clears.
#include <QDateTime>
#include <QDialog>
#include <QTimeZone>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmorin {

class Account;

class CustomStatusSheet : public QDialog {
    Q_OBJECT

public:
    // The clock and the time zone "Today" is counted in; the system's when absent.
    struct Clock {
        std::function<QDateTime()> now;
        std::function<QTimeZone()> zone;
    };
    CustomStatusSheet(Account& account, QWidget* parent, Clock clock = {});

private:
    void set();

    Account& account_;
    Clock clock_;
    QLineEdit* emoji_;
    QLineEdit* text_;
    QCheckBox* busy_;
    QComboBox* clearAfter_;
    QPushButton* set_;
};

} // namespace velmorin
