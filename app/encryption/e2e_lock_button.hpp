#pragma once
// The lock in an IM window's header strip: closed when the conversation is encrypted end to end, open
// when it is not, absent (taking no space) while the session can't tell. Clicking it hangs the details
// below it. Coming on screen asks the session to settle the conversation's status.
#include "app/encryption/lock_rules.hpp"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <string>

class QToolButton;
class QVBoxLayout;

namespace velmorin {

class Encryption;

// Who can read the IMs, the safety number when there is one, and how to compare it; 300 wide.
class E2EDetails : public QFrame {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 300;

    E2EDetails(Encryption& encryption, std::string name, E2EStatus status, QWidget* parent = nullptr);

private:
    void rebuild();

    Encryption& encryption_;
    std::string name_;
    E2EStatus status_;
    QVBoxLayout* column_;
};

class E2ELockButton : public QWidget {
    Q_OBJECT

public:
    E2ELockButton(Encryption& encryption, std::string name, QWidget* parent = nullptr);

    void setName(std::string name);
    // Space kept after the lock while it shows, so that an absent lock leaves no gap in its row.
    void setTrailingGap(int gap);
    QToolButton& button() const { return *button_; }
    // The popover while it is open.
    QWidget* popover() const { return popover_; }
    void openDetails();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Encryption& encryption_;
    std::string name_;
    QToolButton* button_;
    int gap_ = 0;
    QPointer<QFrame> popover_;
};

} // namespace velmorin
