#pragma once
// An operator's window on one member's conversation with the service's own account: its newest lines,
// and a reply sent in the account's name. It loads once when shown; the server's pushes grow the log
// after that, the operator's own reply included (never added here), each push adding one entry.
#include "protocol/records/admin/host_inbox.hpp"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmorin {

class ExactPlainTextEdit;
class HeaderStrip;
class Operators;

class HostChatWindow : public QWidget {
    Q_OBJECT

public:
    // `member`: the member's screen name as it was sent; its lower case finds the talk.
    HostChatWindow(Operators& operators, std::string member, QWidget* parent = nullptr);

    void load();
    void send();

    QPlainTextEdit& field() const;
    QPushButton& sendButton() const { return *send_; }
    QLabel& errorLine() const { return *error_; }
    bool isSending() const { return sending_; }
    int shownMessages() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The whole log again, as the talk now is.
    void refreshLog();
    void addEntry(const HostMessage& message, const std::string& host);
    void refreshButton();
    void setError(const std::optional<std::string>& error);

    Operators& operators_;
    const std::string name_;
    const std::string member_;
    HeaderStrip* header_;
    QScrollArea* scroll_;
    QWidget* log_;
    QVBoxLayout* entries_;
    QLabel* error_;
    ExactPlainTextEdit* field_;
    QPushButton* send_;
    bool sending_ = false;
    bool appeared_ = false;
    int shown_ = 0;
    bool atEnd_ = true;
};

} // namespace velmorin
