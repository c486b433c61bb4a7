#pragma once
// What the account view tests share: a session signed on to the loopback server as a member whose
// name is long and unbroken, and reading what a view shows.
#include "app/tests/app_test_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "testing/server/loopback_server.hpp"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace velmorin::testing {

inline bool soon(const std::function<bool()>& condition) {
    return eventually(condition, 15'000);
}

class AccountViewTest : public SessionFixture {
protected:
    static constexpr const char* member = "Ada";
    static constexpr const char* password = "lovelace";

    explicit AccountViewTest(std::vector<std::string> capabilities = {"recovery", "twoFactor",
                                                                      "classicPasswords", "invisible",
                                                                      "topicRooms"})
        : server(LoopbackServer::Options::withCapabilities(capabilities)) {}

    void SetUp() override {
        SessionFixture::SetUp();
        number = server.addAccount(member, password).number;
        client = makeClient();
    }

    void signOn() {
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = member, .password = password});
        ASSERT_TRUE(soon([&] { return client->state() == ChatClient::State::signedOn; }));
        // Signed on is the welcome handled; what the server sent behind it may still wait its turn.
        settle(*client, server);
    }

    void TearDown() override { client.reset(); }

    template <class T> std::size_t sent() const { return server.receivedOf<T>().size(); }

    LoopbackServer server;
    std::unique_ptr<ChatClient> client;
    int64_t number = 0;
};

inline const std::string longName = "Bartholomew_Featherstonehaugh_the_Third_of_Many";

// The texts of the labels a widget shows, without the break opportunities of long words.
inline QStringList shownTexts(const QWidget& widget) {
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&widget) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

inline bool shows(const QWidget& widget, const QString& text) {
    return shownTexts(widget).contains(text);
}

inline void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
}

} // namespace velmorin::testing
