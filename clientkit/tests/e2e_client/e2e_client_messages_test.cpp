// Sending and receiving through the relay: both ways, live and kept, the retry, the failure texts, the
// batch order and what the hostile hooks can and cannot do.
#include "clientkit/tests/e2e_client/e2e_client_fixture.hpp"

#include "crypto/encoding/base64.hpp"

namespace velmorin::testing {
namespace {

using MessagesTest = E2EClientTest;

TEST_F(MessagesTest, TwoMembersAndASecondDeviceChatBothWaysLiveAndKeptAndTheServerSeesNoText) {
    auto ada = device("Ada", "lovelace");
    auto ada2 = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");

    const auto first = accepted(sent(*ada, "grace", "Hello from the Analytical Engine"));
    ASSERT_TRUE(first);
    ada->client().remember(E2EPayload{.text = "Hello from the Analytical Engine"}, first->id, first->at,
                           "grace", number("Grace"), "Ada");
    ASSERT_TRUE(eventually([&] {
        return grace->link->hasDelivered("Hello from the Analytical Engine") &&
               ada2->link->hasDelivered("Hello from the Analytical Engine");
    }));
    const E2EReceived& atGrace = grace->link->delivered.back();
    EXPECT_FALSE(atGrace.mine);
    EXPECT_EQ(atGrace.with, "Ada");
    EXPECT_TRUE(atGrace.proof.has_value());
    const E2EReceived& atAda2 = ada2->link->delivered.back();
    EXPECT_TRUE(atAda2.mine);
    EXPECT_EQ(atAda2.with, "Grace");
    // Addressed with the server's spelling; Grace's device first, then Ada's other one.
    const E2ESend sealed = server.receivedOf<client::EncryptedIM>().back().message;
    EXPECT_EQ(sealed.to, "Grace");
    ASSERT_EQ(sealed.envelopes.size(), 2u);
    EXPECT_EQ(sealed.envelopes[0].device, grace->client().deviceID());
    EXPECT_EQ(sealed.envelopes[1].device, ada2->client().deviceID());

    ASSERT_TRUE(accepted(sent(*grace, "Ada", "Bug found")));
    ASSERT_TRUE(eventually(
        [&] { return ada->link->hasDelivered("Bug found") && ada2->link->hasDelivered("Bug found"); }));

    // Kept while Grace is away, opened when she is back, and acknowledged.
    signOff(*grace);
    const auto kept = sent(*ada, "Grace", "Are you there?");
    ASSERT_TRUE(accepted(kept));
    EXPECT_EQ(accepted(kept)->stored, true);
    signOn(*grace);
    ASSERT_TRUE(eventually([&] { return grace->link->hasDelivered("Are you there?"); }));
    ASSERT_TRUE(eventually([&] {
        return std::none_of(
            server.e2e().kept.begin(), server.e2e().kept.end(),
            [&](const LoopbackE2E::Kept& one) { return one.device == grace->client().deviceID(); });
    }));

    // The history holds both directions, oldest first.
    const auto recent = awaited<std::vector<E2EReceived>>([&](auto done) { ada->client().recent(done); });
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->size(), 2u);
    EXPECT_EQ((*recent)[0].text, "Hello from the Analytical Engine");
    EXPECT_TRUE((*recent)[0].mine);
    EXPECT_EQ((*recent)[1].text, "Bug found");

    const std::string everything = wire();
    for (const char* text : {"Analytical", "Bug found", "Are you there"}) {
        EXPECT_EQ(everything.find(text), std::string::npos) << text;
    }
}

TEST_F(MessagesTest, OneRetrySharedByAChangedDeviceListAndAFailedSealing) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    const auto changed = [] {
        return server::Error{.message = "changed", .code = ErrorCode::e2eDevicesChanged};
    };

    // Once: both accounts fetched afresh, sealed again, sent again.
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "warm up")));
    std::size_t lookups = count<client::GetKeys>();
    std::size_t sends = count<client::EncryptedIM>();
    server.e2e().answerNext<client::EncryptedIM>(changed());
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "once", number("Grace"))));
    EXPECT_EQ(count<client::GetKeys>(), lookups + 2);
    EXPECT_EQ(count<client::EncryptedIM>(), sends + 2);

    // Twice: the second answer is the result.
    sends = count<client::EncryptedIM>();
    server.e2e().answerNext<client::EncryptedIM>(changed());
    server.e2e().answerNext<client::EncryptedIM>(changed());
    const auto twice = sent(*ada, "Grace", "twice", number("Grace"));
    const auto* reply = std::get_if<ServerMessage>(&twice.outcome);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::get<server::Error>(*reply).code, ErrorCode::e2eDevicesChanged);
    EXPECT_EQ(count<client::EncryptedIM>(), sends + 2);

    // A new device of Grace's whose signed prekey does not verify: sealing fails in both attempts, nothing
    // is sent, and both accounts are left stale.
    auto grace2 = device("Grace", "hopper");
    server.e2e().tamperKeys = [&](server::Keys& keys) {
        for (E2EDeviceKeys& listed : keys.devices) {
            if (listed.device == grace2->client().deviceID()) {
                listed.signedPrekey.signature = crypto::base64Encode(crypto::Bytes(3373, 7));
            }
        }
    };
    sends = count<client::EncryptedIM>();
    ada->client().devicesChanged(number("Grace"));
    EXPECT_EQ(failure(sent(*ada, "Grace", "forged", number("Grace"))),
              "Their keys didn't check out, so it wasn't sent.");
    EXPECT_EQ(count<client::EncryptedIM>(), sends);
    EXPECT_EQ(ada->client().status(number("Grace")), E2EStatus::unknown);
    EXPECT_EQ(ada->client().status(number("Ada")), E2EStatus::unknown);

    // A sealing failure, then a changed list in the retry: the error is the result.
    lookups = count<client::GetKeys>();
    server.e2e().tamperKeys = {};
    server.e2e().answerNext<client::GetKeys>(
        server::Keys{.name = "Grace",
                     .number = number("Grace"),
                     .devices = {E2EDeviceKeys{.device = "BAD", .name = "x", .identity = "not base64!"}}});
    server.e2e().answerNext<client::EncryptedIM>(changed());
    const auto mixed = sent(*ada, "Grace", "mixed", number("Grace"));
    reply = std::get_if<ServerMessage>(&mixed.outcome);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::get<server::Error>(*reply).code, ErrorCode::e2eDevicesChanged);
}

TEST_F(MessagesTest, AnIdentitySwappedByTheServerIsReportedAndNothingIsSealedForIt) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "before")));
    const auto safety = ada->client().safetyNumber(number("Grace"));
    std::vector<E2EDevice::Change::Kind> changes;
    ada->client().onDevicesChanged = [&](const std::string&, const E2EDevice::Change& change) {
        changes.push_back(change.kind);
    };
    // The server lists its own identity for Grace's device; it cannot sign her prekey with it.
    auto mallory = device("Ada", "lovelace");
    const std::string forged =
        server.e2e().device(number("Ada"), mallory->client().deviceID())->keys.identity;
    server.e2e().tamperKeys = [&](server::Keys& keys) {
        for (E2EDeviceKeys& listed : keys.devices) {
            if (listed.device == grace->client().deviceID()) {
                listed.identity = forged;
            }
        }
    };
    const std::size_t sends = count<client::EncryptedIM>();
    ada->client().devicesChanged(number("Grace"));
    EXPECT_EQ(failure(sent(*ada, "Grace", "secret", number("Grace"))),
              "Their keys didn't check out, so it wasn't sent.");
    EXPECT_EQ(count<client::EncryptedIM>(), sends);
    EXPECT_EQ(changes, std::vector<E2EDevice::Change::Kind>{E2EDevice::Change::Kind::changed});
    EXPECT_NE(ada->client().safetyNumber(number("Grace")), safety);
}

TEST_F(MessagesTest, FailureTextsAndTheFallbacksToPlain) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    server.addAccount("Mary", "somerville");

    // A refused lookup is the server's answer, in its own words; only one with no words falls back.
    EXPECT_EQ(failure(sent(*ada, "Nobody", "a")), "No such member.");
    server.e2e().answerNext<client::GetKeys>(server::Error{.message = "down"});
    EXPECT_EQ(failure(sent(*ada, "Grace", "a")), "down");
    server.e2e().answerNext<client::GetKeys>(server::Error{.message = ""});
    EXPECT_EQ(failure(sent(*ada, "Grace", "a")), "Couldn't reach the server.");
    // The recipient's list came, the member's own was refused.
    server.e2e().scripted.push_back({[](const ClientMessage& message) {
                                         const auto* keys = std::get_if<client::GetKeys>(&message);
                                         return keys != nullptr && keys->name == "Ada";
                                     },
                                     server::Error{.message = "own list refused"}});
    EXPECT_EQ(failure(sent(*ada, "Grace", "a")), "own list refused");

    // No encryption device and never had one: plain, and with a known number nothing is asked again.
    EXPECT_TRUE(std::holds_alternative<E2EClient::Sent::Plain>(sent(*ada, "Mary", "b").outcome));
    const std::size_t lookups = count<client::GetKeys>();
    EXPECT_TRUE(
        std::holds_alternative<E2EClient::Sent::Plain>(sent(*ada, "Mary", "c", number("Mary")).outcome));
    EXPECT_EQ(count<client::GetKeys>(), lookups);

    // To the member's own account with no other device: still sealed and sent, with no envelope.
    const auto own = sent(*ada, "Ada", "note to self", number("Ada"));
    ASSERT_TRUE(accepted(own));
    EXPECT_TRUE(server.receivedOf<client::EncryptedIM>().back().message.envelopes.empty());

    // Grace could read encrypted IMs and now lists no device: refused once, then plain.
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "still encrypted", number("Grace"))));
    std::erase_if(server.e2e().devices,
                  [&](const LoopbackE2E::Device& one) { return one.account == number("Grace"); });
    ada->client().devicesChanged(number("Grace"));
    EXPECT_EQ(failure(sent(*ada, "Grace", "downgrade?", number("Grace"))),
              "They can't receive encrypted IMs any more, so it wasn't sent. Send it again to send it "
              "unencrypted.");
    EXPECT_TRUE(std::holds_alternative<E2EClient::Sent::Plain>(
        sent(*ada, "Grace", "plain now", number("Grace")).outcome));

    // No reply before the connection goes: not connected.
    server.e2e().answerNext<client::EncryptedIM>(std::nullopt);
    auto pending = std::make_shared<std::optional<E2EClient::Sent>>();
    ada->client().send(E2EPayload{.text = "lost"}, "Ada", number("Ada"), "Ada",
                       [pending](E2EClient::Sent result) { *pending = result; });
    ASSERT_TRUE(
        eventually([&] { return count<client::EncryptedIM>() > 0 && server.e2e().scripted.empty(); }));
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return pending->has_value(); }));
    EXPECT_EQ(failure(**pending), "Not connected.");

    // A lookup with no answer before the connection goes: the server was not reached.
    signOn(*ada);
    server.e2e().scripted.push_back({[](const ClientMessage& message) {
                                         const auto* keys = std::get_if<client::GetKeys>(&message);
                                         return keys != nullptr && keys->name == "Mary";
                                     },
                                     std::nullopt});
    pending->reset();
    ada->client().send(E2EPayload{.text = "unanswered"}, "Mary", std::nullopt, "Ada",
                       [pending](E2EClient::Sent result) { *pending = result; });
    ASSERT_TRUE(eventually([&] { return server.e2e().scripted.empty(); }));
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return pending->has_value(); }));
    EXPECT_EQ(failure(**pending), "Couldn't reach the server.");
}

TEST_F(MessagesTest, ABatchOpensInOrderReportsWhatFailsAndAcknowledgesEveryIDInOrder) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    signOff(*grace);
    // The second copy is damaged on its way; the first and third have no identity with them, so Grace's
    // device, which never saw Ada's, finds it in the directory.
    int copies = 0;
    server.e2e().tamperDelivery = [&](E2EMessage& message) {
        if (message.to != "Grace") {
            return;
        }
        ++copies;
        message.fromIdentity.reset();
        if (copies == 2) {
            message.envelope = crypto::base64Encode(crypto::Bytes(40, 1));
        }
    };
    for (const char* text : {"one", "two", "three"}) {
        ASSERT_TRUE(accepted(sent(*ada, "Grace", text)));
    }
    signOn(*grace);
    ASSERT_TRUE(eventually([&] { return grace->link->delivered.size() + grace->link->failed.size() == 3; }));
    ASSERT_EQ(grace->link->delivered.size(), 2u);
    EXPECT_EQ(grace->link->delivered[0].text, "one");
    EXPECT_EQ(grace->link->delivered[1].text, "three");
    ASSERT_EQ(grace->link->failed.size(), 1u);
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::AckEncrypted>().empty(); }));
    const auto acks = server.receivedOf<client::AckEncrypted>();
    ASSERT_EQ(acks.back().ids.size(), 3u);
    EXPECT_EQ(acks.back().ids[1], grace->link->failed[0].id);
    EXPECT_EQ(acks.back().ids[0], grace->link->delivered[0].id);
    EXPECT_EQ(acks.back().ids[2], grace->link->delivered[1].id);
}

TEST_F(MessagesTest, ALaterBatchOpensOnlyAfterTheEarlierOneWasAcknowledged) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    signOff(*grace);
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "kept")));
    // The kept batch comes at publish time; a live one is pushed right behind it.
    signOn(*grace, false);
    std::vector<std::string> acknowledgedWhenOpened;
    grace->link->onDelivered = [&](const E2EReceived& received) {
        if (received.text == "live") {
            for (const auto& ack : server.receivedOf<client::AckEncrypted>()) {
                acknowledgedWhenOpened.insert(acknowledgedWhenOpened.end(), ack.ids.begin(), ack.ids.end());
            }
        }
    };
    grace->client().publish("Velmorin for Linux", "linux", [](bool) {});
    // Once the relay knows Grace's device on her new connection, a live copy follows the kept batch.
    ASSERT_TRUE(eventually([&] {
        const auto* device = server.e2e().device(number("Grace"), grace->client().deviceID());
        return device != nullptr && device->connection == server.connectionsAccepted();
    }));
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "live")));
    ASSERT_TRUE(eventually([&] { return grace->link->hasDelivered("live"); }));
    ASSERT_EQ(grace->link->delivered.front().text, "kept");
    EXPECT_NE(std::find(acknowledgedWhenOpened.begin(), acknowledgedWhenOpened.end(),
                        grace->link->delivered.front().id),
              acknowledgedWhenOpened.end());
}

TEST_F(MessagesTest, AMessageThatCouldNotBeKeptIsNeitherReportedNorAcknowledged) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    // Grace's keyring locks after the first lookup of the opening transaction.
    grace->keychain->lookupsLeft = 0;
    ASSERT_TRUE(accepted(sent(*ada, "Grace", "keep me")));
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::AckEncrypted>().empty(); }));
    EXPECT_TRUE(server.receivedOf<client::AckEncrypted>().back().ids.empty());
    EXPECT_TRUE(grace->link->delivered.empty());
    EXPECT_TRUE(grace->link->failed.empty());

    // Unlocked, the redelivery opens it: the ratchet step was not spent on the lost attempt.
    grace->keychain->locked = false;
    grace->keychain->lookupsLeft = -1;
    grace->client().publish("Velmorin for Linux", "linux", [](bool) {});
    ASSERT_TRUE(eventually([&] { return grace->link->hasDelivered("keep me"); }));
    EXPECT_TRUE(grace->link->failed.empty());
}

TEST_F(MessagesTest, AControlFromAnotherAccountIsRefusedAndAForgedIdentityOpensNothing) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    // Grace tries to hand Ada's device a history key of her choosing.
    const auto injected = awaited<E2EClient::Sent>([&](auto done) {
        grace->client().send(
            E2EPayload{.text = "",
                       .control = E2EControl{.historyKey = crypto::base64Encode(crypto::Bytes(32, 9))}},
            "Ada", std::nullopt, "Grace", done);
    });
    ASSERT_TRUE(injected && accepted(*injected));
    ASSERT_TRUE(eventually([&] { return ada->link->failed.size() == 1; }));
    EXPECT_FALSE(ada->client().holdsHistoryKey());

    // A copy claiming an identity that is not the sending device's: the directory has the real one, so the
    // forged identity cannot make the message appear to come from anyone else's key.
    auto grace2 = device("Grace", "hopper");
    server.e2e().tamperDelivery = [&](E2EMessage& message) {
        if (message.to == "Ada") {
            message.fromIdentity = crypto::base64Encode(crypto::Bytes(1984, 3));
        }
    };
    ASSERT_TRUE(accepted(sent(*grace2, "Ada", "from the new laptop")));
    ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered("from the new laptop"); }));
}

} // namespace
} // namespace velmorin::testing
