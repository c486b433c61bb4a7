// The settings' encryption section on a real session with real encryption clients, after the server gave
// the name typed another account's number: it says why encryption is off on this computer.
//
// This file uses the session tests' fixture (and its `eventually`); the widgets application comes
// from the other files of the program.
#include "app/encryption/history_settings_section.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/tests/e2e_session/two_sessions_fixture.hpp"

#include <QLabel>

namespace velmorin {
namespace {

using testing::eventually;

class EncryptionSettingsOnAnotherAccountsStore : public testing::TwoSessionsTest {
protected:
    // Ada and then Grace signed on from one data folder, each publishing her own device.
    void signOnBothInTurn(testing::Device& computer) {
        computer.name = "Ada";
        computer.password = "lovelace";
        signOn(computer);
        computer.session.reset();
        computer.name = "Grace";
        computer.password = "hopper";
        signOn(computer);
        computer.session.reset();
    }
};

TEST_F(EncryptionSettingsOnAnotherAccountsStore, SayWhyEncryptionIsOff) {
    testing::Device computer;
    signOnBothInTurn(computer);
    server.account("Grace")->number = number("Ada");
    const std::size_t published = server.receivedOf<client::PublishKeys>().size();

    ChatClient::Environment environment = testing::sessionEnvironment(*computer.defaults, computer.timers);
    environment.services.encryptionFactory = computer.factory;
    computer.session = std::make_unique<ChatClient>(std::move(environment));
    QWidget settings;
    auto* section = new HistorySettingsSection(computer.encryption(), &settings);
    computer.session->signOn(
        {.host = "127.0.0.1", .port = server.port(), .name = "Grace", .password = "hopper"});
    ASSERT_TRUE(eventually([&] { return section->findChild<QLabel*>("encryptionProblem") != nullptr; }));
    EXPECT_EQ(
        section->findChild<QLabel*>("encryptionProblem")->text().toStdString(),
        std::string(Encryption::couldNotStartText) +
            "the encryption keys this computer keeps for this account were made under another screen name, "
            "and nothing here shows that name is yours. They stay as they are, unused.");
    settle(computer);
    EXPECT_EQ(server.receivedOf<client::PublishKeys>().size(), published);
}

} // namespace
} // namespace velmorin
