// The shape every window file has: the session's header, a Qt Widgets header and a few requests. It is
// compiled with the tests so that tools/build-report shows what one such file costs; nothing runs it.
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/group_chats.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace velmorin {

class ProbeWindow : public QWidget {
public:
    explicit ProbeWindow(ChatClient& session) : session_(session) {
        auto* layout = new QVBoxLayout(this);
        auto* status = new QLabel(this);
        auto* send = new QPushButton(QStringLiteral("Send"), this);
        layout->addWidget(status);
        layout->addWidget(send);
        connect(&session_, &ChatClient::stateChanged, this, [this, status] {
            status->setText(session_.state() == ChatClient::State::signedOn ? QStringLiteral("On")
                                                                            : QStringLiteral("Off"));
        });
        connect(send, &QPushButton::clicked, this, [this] {
            session_.sendIM("buddy", "hello", {});
            session_.conversations().buzz("buddy");
            session_.account().setAway(std::string("out"));
            session_.buddyList().addBuddy("friend");
            session_.groupChats().createGroupChat("chat", {"buddy"}, [](const auto&) {});
            session_.buddyList().moveBuddy("friend", "Buddies");
        });
    }

private:
    ChatClient& session_;
};

void showProbeWindow(ChatClient& session) {
    (new ProbeWindow(session))->show();
}

} // namespace velmorin
