// Sends and delivered encrypted IMs around the start of the account's encryption client: held while it
// is being made, never in the clear to a conversation known to be encrypted without the member sending
// again, and a client that cannot start, or had to set stored keys aside, says so in the status.
#include "clientkit/tests/e2e_session/scripted_encryption.hpp"

namespace velmorin::testing {
namespace {

class EncryptionStartTest : public ScriptedEncryptionTest {
protected:
    std::vector<std::string> plainTexts() const {
        std::vector<std::string> out;
        for (const client::Im& im : server.receivedOf<client::Im>()) {
            out.push_back(im.text);
        }
        return out;
    }
    const ChatLine* lineWith(const std::string& key, const std::string& text) {
        for (const ChatLine& one : lines(key)) {
            if (one.text == text) {
                return &one;
            }
        }
        return nullptr;
    }
    static E2EMessage fromGraceSealed(const std::string& id) {
        return E2EMessage{.id = id, .at = 1, .from = "Grace", .fromNumber = 7, .to = "Ada", .toNumber = 1};
    }
};

TEST_F(EncryptionStartTest, WhatArrivesWhileTheClientIsBeingMadeWaitsForItAndNothingGoesPlain) {
    client->signOff();
    factory->hold = true;
    signOn("localhost");
    ASSERT_EQ(factory->held.size(), 1u);
    EXPECT_FALSE(encryption().running());

    client->sendIM("Grace", "while starting", {});
    server.send("Ada", server::EncryptedIMs{.list = {fromGraceSealed("kept-1")}});
    settle();
    EXPECT_TRUE(plainTexts().empty());
    ASSERT_NE(lineWith("grace", "while starting"), nullptr);
    EXPECT_EQ(lineWith("grace", "while starting")->delivery, ChatLineDelivery::sending());

    factory->held[0]();
    ASSERT_TRUE(encryption().running());
    EXPECT_EQ(link().sealed, std::vector<std::string>{"while starting"});
    ASSERT_EQ(link().batches.size(), 1u);
    EXPECT_EQ(link().batches[0].at(0).id, "kept-1");
    EXPECT_TRUE(lineWith("grace", "while starting")->encrypted);
    settle();
    EXPECT_TRUE(plainTexts().empty());
}

TEST_F(EncryptionStartTest, AClientThatCannotStartSaysSoAndNothingGoesPlainUntilSentAgain) {
    client->signOff();
    factory->failure = "the keyring is locked";
    signOn("localhost");
    ASSERT_FALSE(encryption().running());
    EXPECT_EQ(encryption().problem(),
              "End-to-end encryption couldn't start on this computer: the keyring is locked");

    client->sendIM("Grace", "first try", {});
    settle();
    EXPECT_TRUE(plainTexts().empty());
    EXPECT_EQ(lineWith("grace", "first try")->delivery,
              ChatLineDelivery::failed(Sentence::words(Encryption::notRunningText)));
    client->sendIM("Grace", "sent again", {});
    settle();
    EXPECT_EQ(plainTexts(), (std::vector<std::string>{"sent again"}));

    // Encrypted IMs stay with the server, and each conversation is told once that they wait.
    server.send("Ada", server::EncryptedIM{.message = fromGraceSealed("x1")});
    server.send("Ada", server::EncryptedIMs{.list = {fromGraceSealed("x2"), fromGraceSealed("x3")}});
    settle();
    const std::string note =
        "Encrypted messages with Grace are waiting until encryption runs on this computer.";
    EXPECT_EQ(std::count_if(lines("grace").begin(), lines("grace").end(),
                            [&](const ChatLine& line) { return line.text == note; }),
              1);
    EXPECT_TRUE(server.receivedOf<client::AckEncrypted>().empty());

    // A start that works clears the status.
    factory->failure.reset();
    client->signOff();
    signOn();
    EXPECT_TRUE(encryption().running());
    EXPECT_FALSE(encryption().problem());
}

// A server that stops offering encryption cannot turn a talk known to be encrypted plain either.
TEST_F(EncryptionStartTest, ATalkKnownToBeEncryptedNeedsTheMembersWordWhereTheServerOffersNoEncryption) {
    deliver(fromGrace("e1", "sealed hello", nowMilliseconds()));
    LoopbackServer plain;
    plain.addAccount("Ada", "lovelace");
    client->signOff();
    signOnTo(plain);
    ASSERT_FALSE(encryption().running());
    ASSERT_NE(lineWith("grace", "sealed hello"), nullptr) << "the same account's talks are kept";

    client->sendIM("Grace", "first try", {});
    client->sendIM("Mary", "never encrypted", {});
    testing::settle(*client, plain);
    EXPECT_EQ(lineWith("grace", "first try")->delivery,
              ChatLineDelivery::failed(Sentence::words(Encryption::notRunningText)));
    client->sendIM("Grace", "sent again", {});
    testing::settle(*client, plain);
    std::vector<std::string> sent;
    for (const client::Im& im : plain.receivedOf<client::Im>()) {
        sent.push_back(im.text);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"never encrypted", "sent again"}));
}

TEST_F(EncryptionStartTest, KeysSetAsideAtTheStartShowInTheStatus) {
    client->signOff();
    factory->next->setAside = {"device", "history"};
    signOn("localhost");
    ASSERT_TRUE(encryption().running());
    EXPECT_EQ(encryption().problem(), std::string(Encryption::newKeysText));
    client->signOff();
    factory->next->setAside = {"history"};
    signOn();
    EXPECT_EQ(encryption().problem(), std::string(Encryption::historySetAsideText));
}

} // namespace
} // namespace velmorin::testing
