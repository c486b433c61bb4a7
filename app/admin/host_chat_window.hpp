#pragma once
// An operator's window on one member's conversation with the service's own account: its newest lines,
// and a reply sent in the account's name. It loads when shown and again at each new sign-on; the
// server's pushes grow the log after that, the operator's own reply included (never added here), each
// push one row of the conversation log every chat window draws. While signed off it takes no reply.
#include "app/frame/session_bound.hpp"
#include "app/widgets/desktop/link_warning.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/admin/host_inbox.hpp"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmorin {

class ChatLog;
struct ChatLine;
class ExactPlainTextEdit;
class HeaderStrip;
class Operators;
class UserDefaults;

class HostChatWindow : public QWidget, public SessionBound {
    Q_OBJECT

public:
    struct Models {
        Operators& operators;
        // The log's links pass the gate of the signed-on server.
        UserDefaults& defaults;
        LinkWarning::ServerSource server;
    };

    // `member`: the member's screen name as it was sent; its lower case finds the talk.
    HostChatWindow(Models models, std::string member, QWidget* parent = nullptr);
    ~HostChatWindow() override;

    void load();
    void send();

    void sessionEnded(Ending how) override;
    void sessionBegan() override;

    QPlainTextEdit& field() const;
    QPushButton& sendButton() const { return *send_; }
    QLabel& errorLine() const { return *error_; }
    // Why Send is grey while the session is away; the reply's draft stays editable.
    QLabel& reasonLine() const { return *reason_; }
    ChatLog& log() const { return *log_; }
    bool isSending() const { return sending_; }
    bool isSignedOff() const { return signedOff_; }
    int shownMessages() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The whole log again, as the talk now is.
    void refreshLog();
    void appendLast();
    ChatLine lineOf(const HostMessage& message, const OutsideWords& host);
    void refreshButton();
    void setError(const std::optional<std::string>& error);

    Operators& operators_;
    const std::string name_;
    const std::string member_;
    HeaderStrip* header_;
    LinkWarning* links_;
    ChatLog* log_;
    QLabel* error_;
    QLabel* reason_ = nullptr;
    std::optional<Sentence> away_;
    ExactPlainTextEdit* field_;
    QPushButton* send_;
    // The talk's lines as the log draws them, in step with the talk.
    std::vector<ChatLine> lines_;
    // The byline of each host-side line, by the line's id.
    QHash<QUuid, Sentence> bylines_;
    bool sending_ = false;
    bool appeared_ = false;
    bool signedOff_ = false;
};

} // namespace velmorin
