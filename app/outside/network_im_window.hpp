#pragma once
// The conversation with one buddy of one outside account: the buddy's strip with state, icon and Get
// Info, the conversation's lines, who is typing, and the compose row. It keeps only the draft; the
// lines, the buddy and the account are read from the account's connection whenever it announces a
// change, and everything sent goes through that connection.
#include "app/outside/network_window_rules.hpp"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmorin {

class AIMIcon;
class ChatLog;
class Conversations;
class HeaderStrip;
class LinkWarning;
class NetworkConnection;
class Networks;
class UserDefaults;
class WindowRegistry;

class NetworkIMWindow : public QWidget {
    Q_OBJECT

public:
    // It tells `conversations` when it is shown and closed: it takes one of the places of the windows
    // the member didn't open.
    NetworkIMWindow(Networks& networks, Conversations& conversations, UserDefaults& defaults,
                    WindowRegistry& windows, std::string target, QWidget* parent = nullptr);
    ~NetworkIMWindow() override;

    const std::string& target() const { return target_; }
    // None when the target names no stored account.
    NetworkConnection* connection() const;
    // Sends the draft, trimmed; a draft that trims to nothing stays.
    void send();

    QLineEdit& draft() const { return *draft_; }
    ChatLog* log() const { return log_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refreshHeader();
    void refreshTyping();
    void refreshCompose();
    std::optional<Sentence> sendRefusal() const;
    void refreshSend();
    void readLines();
    void lineAppended(const QString& key, const QUuid& line);
    void lineChanged(const QString& key, const QUuid& line);
    void draftChanged();
    void closing();
    QWidget* hostWindow() const;

    Networks& networks_;
    Conversations& conversations_;
    UserDefaults& defaults_;
    WindowRegistry& windows_;
    const std::string target_;
    const NetworkTarget split_;
    QPointer<NetworkConnection> connection_;

    HeaderStrip* header_ = nullptr;
    AIMIcon* icon_ = nullptr;
    QToolButton* info_ = nullptr;
    LinkWarning* links_ = nullptr;
    ChatLog* log_ = nullptr;
    QLabel* typing_ = nullptr;
    QLineEdit* draft_ = nullptr;
    QPushButton* send_ = nullptr;
    QWidget* compose_ = nullptr;
    // Why Send is grey while the draft stays editable: the account signed off, or gone.
    QLabel* refusal_ = nullptr;
    bool online_ = false;
    bool draftEmpty_ = true;
    bool appeared_ = false;
    bool closed_ = false;
};

} // namespace velmorin
